// The font list over the platform's fonts. A request's face is the name up to its first comma
// (a suffix such as ",unicode" is dropped) and its cell height in pixels is the point size at
// 7/8, at 96 pixels to 72 points. When the face asked is not what the system draws, a second
// attempt takes its substitute from the table below (a printer's request falls back to
// "Arial"); whatever that gives is kept.
#include "display/font_list.h"

#include "foundation/list.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_encoding.h"
#include "foundation/string_compare.h"
#include "foundation/value.h"
#include "platform/text.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

namespace
{
// Faces of other systems and the faces that stand in for them.
struct FaceSubstitute
{
    const char *requested;
    const char *substitute;
};

const FaceSubstitute kFaceSubstitutes[] = {
    {"Charter", "Courier New"},
    {"Chicago", "MS Sans Serif"},
    {"Charcoal", "MS Sans Serif"},
    {"Clean", "Courier New"},
    {"Courier", "Courier New"},
    {"fixed", "MS Sans Serif"},
    {"Geneva", "MS Sans Serif"},
    {"Helvetica", "Arial"},
    {"Lucida", "Lucida Console"},
    {"LucidaBright", "Lucida Console"},
    {"LucidaTypewriter", "Lucida Console"},
    {"New Century Schoolbook", "Times New Roman"},
    {"terminal", "Courier New"},
    {"Times", "Times New Roman"},
};

// The style names, in the order they are listed, and the kind of face each needs.
struct StyleName
{
    const char *name;
    uint32_t face;
};

const StyleName kStyleNames[] = {
    {"plain", kZVPlatformFaceRegular},
    {"bold", kZVPlatformFaceBold},
    {"italic", kZVPlatformFaceItalic},
    {"bold-italic", kZVPlatformFaceBoldItalic},
};

// The longest face the system's face field holds, in UTF-16 units, with its terminator.
const uint32_t kFaceFieldUnits = 32;

int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator)
{
    int64_t product = int64_t(number) * numerator;
    return int32_t((product + (product >= 0 ? denominator / 2 : -denominator / 2)) / denominator);
}

// The face of a name as UTF-8: its text up to the first comma.
bool FaceOf(ZVNameRef name, char *&r_face)
{
    char *text;
    if (!ZVStringConvertToUTF8String(ZVNameGetString(name), text))
        return false;
    char *comma = strchr(text, ',');
    if (comma != nullptr)
        *comma = 0;
    r_face = text;
    return true;
}

ZVPlatformTextFont *MakeFont(const char *face, int32_t height, uint16_t style)
{
    uint32_t code = style & 0x0F;
    int32_t weight = code <= 9 ? int32_t(code) * 100 : 0;
    ZVPlatformTextSlant slant = (style & 0x100) != 0   ? kZVPlatformTextSlantItalic
                                : (style & 0x200) != 0 ? kZVPlatformTextSlantOblique
                                                       : kZVPlatformTextSlantNone;
    ZVPlatformTextFont *font = nullptr;
    if (!ZVPlatformTextFontCreateWithCellHeight(face, height, weight, slant, font))
        return nullptr;
    return font;
}

void MakePlatformFont(ZVFontNode *node)
{
    node->font = {};
    char *face;
    if (!FaceOf(node->name, face))
        return;
    // A size of 0 leaves the height to the system, whose default cell is 16 pixels.
    int32_t height = node->size != 0 ? MulDiv(MulDiv(node->size, 7, 8), 96, 72) : 16;
    ZVPlatformTextFont *font = MakeFont(face, height, node->style);
    if (font == nullptr || strcasecmp(ZVPlatformTextFontGetFace(font), face) != 0)
    {
        ZVPlatformTextFontRelease(font);
        const char *substitute = node->printer ? "Arial" : face;
        for (const FaceSubstitute &row : kFaceSubstitutes)
            if (strcasecmp(row.requested, face) == 0)
            {
                substitute = row.substitute;
                break;
            }
        font = MakeFont(substitute, height, node->style);
    }
    free(face);
    node->font.handle = font;
    node->font.size = node->size;
    node->font.printer = node->printer;
    double ascent = 0, descent = 0;
    ZVPlatformTextFontGetMetrics(font, ascent, descent);
    if (node->printer)
    {
        node->font.ascent = node->size - 1;
        node->font.descent = node->size / 7 + 1;
    }
    else
    {
        node->font.ascent = MulDiv(int32_t(lround(ascent)), 15, 16);
        node->font.descent = int32_t(lround(descent));
    }
}

bool AppendUTF8(ZVListRef list, const char *text)
{
    ZVStringRef string;
    if (!ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text), uint32_t(strlen(text)),
                                 kZVStringEncodingUTF8, false, string))
        return false;
    bool appended = ZVListAppend(list, reinterpret_cast<ZVValueRef>(string));
    ZVValueRelease(string);
    return appended;
}

struct NamesState
{
    ZVListRef list;
    char **seen;
    uint32_t seen_count;
    uint32_t seen_capacity;
};

bool AddFamily(void *context, const char *family)
{
    NamesState *state = static_cast<NamesState *>(context);
    for (uint32_t i = 0; i < state->seen_count; i++)
        if (strcasecmp(state->seen[i], family) == 0)
            return true;
    if (state->seen_count == state->seen_capacity &&
        !ZVMemoryResizeArray(state->seen_capacity < 16 ? 16 : state->seen_capacity * 2, state->seen,
                             state->seen_capacity))
        return false;
    char *copy = strdup(family);
    if (copy == nullptr)
        return false;
    state->seen[state->seen_count++] = copy;
    return AppendUTF8(state->list, family);
}

bool EmptyList(ZVListRef &r_list)
{
    r_list = ZVValueRetain(ZVEmptyList);
    return true;
}

bool FinishList(ZVListRef list, bool ok, ZVListRef &r_list)
{
    if (!ok || !ZVListCopyAndRelease(list, r_list))
    {
        ZVValueRelease(list);
        return false;
    }
    return true;
}
} // namespace

ZVFontNode::~ZVFontNode()
{
    ZVPlatformTextFontRelease(font.handle);
    ZVValueRelease(name);
}

bool ZVFontListCreate(ZVFontList *&r_list)
{
    ZVFontList *list;
    if (!ZVMemoryNew(list))
        return false;
    r_list = list;
    return true;
}

void ZVFontListFlush(ZVFontList *list)
{
    if (list == nullptr)
        return;
    while (list->nodes != nullptr)
    {
        ZVFontNode *node = list->nodes;
        list->nodes = node->next == node ? nullptr : static_cast<ZVFontNode *>(node->next);
        delete node;
    }
}

void ZVFontListDestroy(ZVFontList *list)
{
    if (list == nullptr)
        return;
    ZVFontListFlush(list);
    ZVMemoryDelete(list);
}

ZVPlatformFont *ZVFontListFind(ZVFontList *list, ZVNameRef name, uint16_t size, uint16_t style, bool printer)
{
    if (list == nullptr || name == nullptr)
        return nullptr;
    ZVFontNode *node = list->nodes;
    if (node != nullptr)
        do
        {
            if (ZVNameIsEqualToCaseless(node->name, name) && node->printer == uint8_t(printer) &&
                (size == 0 || (node->size == size && node->style == style)))
                return &node->font;
            node = static_cast<ZVFontNode *>(node->next);
        } while (node != list->nodes);
    node = new (std::nothrow) ZVFontNode;
    if (node == nullptr)
        return nullptr;
    node->name = ZVValueRetain(name);
    node->size = size;
    node->style = style;
    node->printer = printer ? 1 : 0;
    MakePlatformFont(node);
    ZVDLList *head = list->nodes;
    ZVDLListAppendTo(node, head);
    list->nodes = static_cast<ZVFontNode *>(head);
    return &node->font;
}

bool ZVFontListGetFontNames(ZVFontList *list, ZVStringRef which, ZVListRef &r_list)
{
    // The printer draws with the screen's fonts here, so both lists are the same.
    (void)which;
    if (list == nullptr)
        return EmptyList(r_list);
    ZVListRef names;
    if (!ZVListCreateMutable('\n', names))
        return false;
    NamesState state = {names, nullptr, 0, 0};
    bool ok = ZVPlatformFontListFamilies(AddFamily, &state);
    for (uint32_t i = 0; i < state.seen_count; i++)
        free(state.seen[i]);
    ZVMemoryDeleteArray(state.seen);
    return FinishList(names, ok, r_list);
}

bool ZVFontListGetFontSizes(ZVFontList *list, ZVStringRef face, ZVListRef &r_list)
{
    if (list == nullptr)
        return EmptyList(r_list);
    if (ZVStringGetLength(face) >= kFaceFieldUnits)
        return false;
    char *text;
    if (!ZVStringConvertToUTF8String(face, text))
        return false;
    bool installed = false, scalable = false;
    bool ok = ZVPlatformFontFamilyIsScalable(text, installed, scalable);
    free(text);
    ZVListRef sizes;
    if (!ok || !ZVListCreateMutable('\n', sizes))
        return false;
    // Outline fonts serve every size, which the list gives as "0"; the system has no other kind
    // for this list, so a face that is not installed lists nothing.
    if (installed && scalable)
        ok = AppendUTF8(sizes, "0");
    return FinishList(sizes, ok, r_list);
}

bool ZVFontListGetFontStyles(ZVFontList *list, ZVStringRef face, ZVListRef &r_list)
{
    if (list == nullptr)
        return EmptyList(r_list);
    // An installed family lists the styles it has faces for; any other face draws in a stand-in
    // that makes every style, and lists all four.
    bool installed = false;
    uint32_t faces = 0;
    char *text = nullptr;
    if (face != nullptr && ZVStringConvertToUTF8String(face, text))
    {
        ZVPlatformFontFamilyFaces(text, installed, faces);
        free(text);
    }
    if (!installed || faces == 0)
        faces = kZVPlatformFaceRegular | kZVPlatformFaceBold | kZVPlatformFaceItalic | kZVPlatformFaceBoldItalic;
    ZVListRef styles;
    if (!ZVListCreateMutable('\n', styles))
        return false;
    bool ok = true;
    for (const StyleName &row : kStyleNames)
        if (ok && (faces & row.face) != 0)
            ok = AppendUTF8(styles, row.name);
    return FinishList(styles, ok, r_list);
}
