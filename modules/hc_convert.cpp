// The HyperCard conversion: turns the reader's records into one engine stack. Cards come in the
// order the PAGE blocks list them (a card no page lists is left out), backgrounds become shared
// groups, buttons and fields are copies of the templates with their flags, styles, fonts and
// per-card text or hilites, pictures become images, icons and cursors images in two hidden
// groups, and sounds audio clips. Buttons and fields take new ids above the highest id of the
// file; every other object keeps its HyperCard id.
#include "modules/hc_import.h"

#include <cstring>
#include <unordered_map>

#include "controls/button/button.h"
#include "graphics/image_bitmap.h"
#include "images/image_content.h"
#include "images/image_control.h"
#include "objects/object_appearance.h"
#include "objects/object_script.h"
#include "script/name_constants.h"
#include "script/object_services.h"
#include "script/stack_host.h"
#include "stacks/audio_clip.h"
#include "stacks/card.h"
#include "stacks/control_scrollbars.h"
#include "stacks/group.h"
#include "stacks/stack.h"
#include "stacks/stack_file.h"
#include "stacks/stack_open.h"
#include "system/settings.h"
#include "text/block.h"
#include "text/card_data.h"
#include "text/field.h"
#include "text/paragraph.h"

namespace
{

// HyperCard's standard icons that have an engine counterpart; any other id shows icon 330.
struct IconPair
{
    int32_t hypercard;
    uint32_t engine;
};
// Searched only after the stack's own icons, so a file that carries its own icon 1000 shows that
// one and not 344.
const IconPair kBuiltinIcons[] = {
    {24694, 330},
    {2002, 361},
    {1000, 344},
};
constexpr uint32_t kFallbackIcon = 330;

// The flags a button's style adds; forget marks the styles that drop alignment and icon.
struct ButtonStyle
{
    uint8_t style;
    uint32_t flags;
    // When set, BuildButton skips AlignFlags and passes over the part's icon, so the button takes
    // the part's own font.
    bool forget;
};
// A style without a row here adds no flags and keeps its alignment and icon. No row holds 0x800,
// so adding a row's flags cannot bring that bit back after BuildButton has cleared it.
const ButtonStyle kButtonStyles[] = {
    {0, 0x107, false},        {1, 0x40000147, false}, {2, 0xE0000167, false}, {3, 0x40000061, false},
    {4, 0xC00000E7, false},   {5, 0x103, true},       {6, 0x104, true},       {8, 0xE0000160, false},
    {9, 0xE0080160, false},   {10, 0x40000006, false}, {11, 0x20000365, true},
};

// The flags a field's style adds (style 7 is the scrolling field, handled on its own).
struct FieldStyle
{
    uint8_t style;
    uint32_t flags;
};
// A style that is neither listed nor 7 adds nothing.
const FieldStyle kFieldStyles[] = {{0, 0x100}, {1, 0x140}, {2, 0x160}, {4, 0xE0}};

constexpr uint32_t kGroupFlagNoBackground = 0x1000000;
constexpr uint32_t kGroupFlagShared = 0x40000000;
constexpr uint32_t kFieldFlagVScrollbar = 0x800000;

// An empty name or script leaves what the object already has, so a template copy keeps the
// template's. A failure on the name returns before the script is tried.
bool SetText(ZVObject *object, const std::string &name, const std::string &script)
{
    if (!name.empty())
    {
        ZVNameRef value = nullptr;
        if (!ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(name.data()), uint32_t(name.size()), value))
            return false;
        bool set = ZVObjectSetName(object, value);
        ZVValueRelease(value);
        if (!set)
            return false;
    }
    if (!script.empty())
    {
        ZVStringRef text = nullptr;
        if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(script.data()), uint32_t(script.size()), text))
            return false;
        bool set = ZVObjectSetScriptText(object, text);
        ZVValueRelease(text);
        return set;
    }
    return true;
}

// On success the caller owns the string: SetFieldText releases it after use, GiveContents hands it
// over to the button.
bool MakeString(const std::string &text, ZVStringRef &r_string)
{
    return ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(text.data()), uint32_t(text.size()), r_string);
}

void SetFont(ZVObject *object, const char *name, uint16_t size, uint16_t style)
{
    ZVNameRef font = ZVNameLookupCString(name);
    ZVObjectSetFontAttrs(object, font, size, style);
}

// The first entry with the id wins; null means that the file's font table does not list it, and
// the callers then fall back or leave the font alone.
const ZVHcFont *FindFont(const ZVHcImporter &importer, int16_t id)
{
    for (const ZVHcFont &font : importer.fonts)
        if (font.id == id)
            return &font;
    return nullptr;
}

// The part's font: its FTBL name with its size and style, else "helvetica" when size or style
// are not the defaults.
void SetPartFont(const ZVHcImporter &importer, ZVObject *object, const ZVHcPart &part)
{
    if (const ZVHcFont *font = FindFont(importer, part.font))
        SetFont(object, font->name.c_str(), part.size, part.textstyle);
    else if (part.size != 12 || part.textstyle != kZVHcStylePlain)
        SetFont(object, "helvetica", part.size, part.textstyle);
    // With this bit, an object that still has no font attributes gets a zeroed record, so
    // fontattrs is no longer null although no font was chosen above.
    if ((part.rawstyle & 0x0800) != 0 && object->fontattrs == nullptr && ZVMemoryNew(object->fontattrs))
        *object->fontattrs = {};
}

// 255 is -1 held in an unsigned byte. Values other than 1 and 255 add no flag.
uint32_t AlignFlags(uint8_t align) { return align == 1 ? 0x200u : align == 255 ? 0x400u : 0u; }

// Copies a control template; its id and owner are the caller's.
ZVControl *CopyTemplate(ZVObject *source, ZVStack *stack)
{
    ZVControl *control = ZVObjectAsControl(source);
    if (control == nullptr)
        return nullptr;
    ZVObject *saved = control->owner;
    // The clone is made while the template is owned by the stack being built. The template is
    // shared beyond this import, so its former owner is put back whether or not the clone
    // succeeded.
    control->owner = stack;
    ZVControl *copy = control->clone(false, kZVPlacementNone, false);
    control->owner = saved;
    if (copy != nullptr)
        copy->owner = stack;
    return copy;
}

// Starts from a copy of the button template and lays the part's flag bits, then its style, over
// it. Returns null only when the copy fails; the caller keeps that null in its list. The button is
// not yet in any control list.
ZVControl *BuildButton(ZVHcImporter &importer, ZVStack *stack, const ZVHcPart &part)
{
    ZVButton *button = ZVObjectAsButton(CopyTemplate(ZVTemplateButton, stack));
    if (button == nullptr)
        return nullptr;
    // ZVHcBuildStack has already raised maxid past the icon, cursor and sound ids, so the next
    // number does not collide with those.
    button->id = ++importer.maxid;
    SetText(button, part.name, part.script);
    button->rect = {part.left, part.top, uint16_t(part.width), uint16_t(part.height)};
    // The part's 16 flag bits are handled as two bytes. For 0x8105 first is 0x81 and second 0x05:
    // the family is 5, 0x10000, 0x8000 and 0x1000 are set, and 0x800 is cleared.
    uint8_t first = uint8_t(part.flags >> 8), second = uint8_t(part.flags);
    // The mask keeps some template bits and drops those that must come from the part alone, such
    // as 0x8000, 0x10000, 0x20000 and 0x40000. 0x800 and 0x1000 survive it, which is why 0x800 has
    // to be cleared explicitly below.
    uint32_t flags = button->flags & 0x0FF85918u;
    button->family = second & 0x0F;
    // The sense is inverted: a clear bit sets 0x10000, which means one hilite for all cards. The
    // end of this method and GiveContents both test that flag.
    if ((second & 0x10) == 0)
        flags |= 0x10000;
    if ((second & 0x80) != 0)
        flags |= 0x40000;
    // Membership of a family sets the flag even when the part's own bit is clear.
    if ((second & 0x20) != 0 || button->family != 0)
        flags |= 0x8000;
    if ((first & 0x80) != 0)
        flags &= ~0x800u;
    if ((first & 0x01) != 0)
        flags |= 0x1000;
    bool forget = false;
    for (const ButtonStyle &style : kButtonStyles)
        if (style.style == part.style)
        {
            flags |= style.flags;
            forget = style.forget;
        }
    if (!forget)
        flags |= AlignFlags(part.align);
    button->flags = flags;
    if (part.style == 11)
    {
        // The option menu keeps the first line it showed and the width of its title.
        button->menumode = kZVButtonMenuOption;
        button->menuhistory = uint16_t(part.icon > 0 ? part.icon : 1);
        button->labelwidth = uint16_t(part.titlewidth > 0 ? part.titlewidth : 0);
        ZVButtonResolveMenu(button);
    }
    // Style 11 has forget set, which keeps its menu line number from being read as an icon id as
    // well. An id other than 0 yields some icon, if only the fallback.
    uint32_t icon = forget ? 0 : ZVHcBuiltinIconId(importer, part.icon);
    if (icon != 0)
    {
        // The record is zeroed when new, so only the plain state gets an icon and the other states
        // have none.
        if (button->icons == nullptr && ZVMemoryNew(button->icons))
            *button->icons = {};
        if (button->icons != nullptr)
            button->icons->ids[kZVButtonIconPlain] = icon;
        button->flags |= 0x20000;
        // A button with an icon takes this fixed small font in place of the part's font and size.
        SetFont(button, "textfont", 9, kZVHcStylePlain);
        button->textheight = 12;
    }
    else
    {
        // Line height is four thirds of the size in whole numbers: 12 gives 16, 10 gives 13.
        button->textheight = uint16_t(part.size * 4 / 3);
        SetPartFont(importer, button, part);
    }
    if ((button->flags & 0x10000) != 0)
    {
        // Card id 0 stands for all cards; GiveContents adds entries under real card ids for
        // buttons without the shared flag.
        ZVCardData *shared = ZVCardDataCreate(0);
        if (shared != nullptr)
        {
            ZVCardDataSetHilite(shared, (second & 0x40) != 0);
            ZVDLListAppendTo(shared, button->cardhilites);
        }
    }
    return button;
}

// Works as BuildButton does: template copy, part bits, then style. The flags are gathered in a
// local and stored once, before the scrollbar is made.
ZVControl *BuildField(ZVHcImporter &importer, ZVStack *stack, const ZVHcPart &part)
{
    ZVField *field = static_cast<ZVField *>(CopyTemplate(ZVTemplateField, stack));
    if (field == nullptr)
        return nullptr;
    field->id = ++importer.maxid;
    SetText(field, part.name, part.script);
    field->rect = {part.left, part.top, uint16_t(part.width), uint16_t(part.height)};
    field->textheight = uint16_t(part.textheight);
    SetPartFont(importer, field, part);
    uint8_t first = uint8_t(part.flags >> 8), second = uint8_t(part.flags);
    // 0x800, 0x2000 and 0x20000 pass this mask, so the template's setting holds unless a part bit
    // below clears it. 0x4000, 0x8000, 0x10000, 0x40000, 0x80000 and 0x100000 are dropped and come
    // from the part alone.
    uint32_t flags = field->flags & 0xFFE23F18u;
    // The one margin serves all four sides: 14 with the part's wide margin bit, otherwise 8.
    int16_t margin = (second & 0x20) != 0 ? 14 : 8;
    field->leftmargin = field->rightmargin = field->topmargin = field->bottommargin = margin;
    if ((second & 0x10) != 0)
        flags |= 0x1000000;
    // Two flags at once, 0x200000 and 0x2000; the second of them also matters to the test of the
    // first byte's lowest bit below.
    if ((second & 0x80) != 0)
        flags |= 0x202000;
    if ((second & 0x40) != 0)
        flags |= 0x80000;
    if ((first & 0x01) != 0)
    {
        flags |= 0x40000;
        // Tests the part's bit and not flags, because 0x2000 may also have come from the template,
        // and then it has to go.
        if ((second & 0x80) == 0)
            flags &= ~0x2000u;
    }
    if ((first & 0x02) != 0)
        flags |= 0x4000;
    if ((first & 0x04) != 0)
        flags &= ~0x20000u;
    // Includes 0x40000, which the lowest bit of this byte sets too; either one is enough.
    if ((first & 0x08) != 0)
        flags |= 0x140000;
    if ((first & 0x10) != 0)
        flags |= 0x8000;
    if ((first & 0x20) != 0)
        flags |= 0x10000;
    if ((first & 0x80) != 0)
        flags &= ~0x800u;
    flags |= AlignFlags(part.align);
    for (const FieldStyle &style : kFieldStyles)
        if (style.style == part.style)
            flags |= style.flags;
    bool scrolling = part.style == 7;
    // Scrolling fields get the same bits as style 2 and lose 0x80000, even when the part asked for
    // it above.
    if (scrolling)
        flags = (flags & ~0x80000u) | 0x160;
    // Stored before the scrollbar call, which works on the field itself; storing the local
    // afterwards could overwrite what that call changes in the flags.
    field->flags = flags;
    // The embedded scrollbar: a copy of the scrollbar template when the flags had none yet.
    if (scrolling && (flags & kFieldFlagVScrollbar) == 0)
        ZVControlSetScrollbarFlag(field, field->vscrollbar, false, true);
    return field;
}

// A per-card text: one paragraph a line, the style runs applied to their character ranges.
void SetFieldText(const ZVHcImporter &importer, ZVField *field, const ZVHcContents &contents, uint32_t card_id)
{
    const std::string &text = contents.text;
    // Head of the paragraph list, null until the first paragraph is appended.
    ZVParagraph *ring = nullptr;
    size_t start = 0;
    // The body runs at least once, so empty text gives one empty paragraph. A final newline gives
    // an empty last one: "a\n" makes two paragraphs.
    while (true)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ZVParagraph *paragraph = ZVParagraphCreate();
        if (paragraph == nullptr)
            break;
        ZVDLListAppendTo(paragraph, ring);
        // The pieces of the line between run boundaries, each with the style of the run it is in.
        size_t at = start;
        while (at < end)
        {
            // Starts at the line's end and shrinks to the nearest run boundary after at. It stays
            // greater than at, so the loop moves forward on each turn. With runs at 0 and 4 in a
            // line of 10 characters the pieces are 0 to 4 and 4 to 10.
            size_t piece_end = end;
            const ZVHcStyle *style = nullptr;
            for (size_t r = 0; r < contents.runs.size(); r++)
            {
                // A run reaches to the start of the next one and the last to the end of the text,
                // so the runs have to be in ascending order of offset. Text ahead of the first run
                // has no style.
                size_t run_start = contents.runs[r].offset;
                size_t run_end = r + 1 < contents.runs.size() ? contents.runs[r + 1].offset : text.size();
                if (run_start <= at && at < run_end)
                {
                    // There is no early exit: if a style id occurs twice, the last record counts.
                    // The cast makes the run's number comparable with the signed style id.
                    for (const ZVHcStyle &s : importer.styles)
                        if (s.id == int16_t(contents.runs[r].style))
                            style = &s;
                    if (run_end < piece_end)
                        piece_end = run_end;
                }
                else if (run_start > at && run_start < piece_end)
                    piece_end = run_start;
            }
            ZVStringRef piece = nullptr;
            // A failed string gives up the rest of this line only; the paragraph stays and the
            // following lines are still added.
            if (!MakeString(text.substr(at, piece_end - at), piece))
                break;
            ZVBlock *block = ZVParagraphAppendText(paragraph, piece);
            ZVValueRelease(piece);
            // A piece outside the runs, or whose style id is not in the table, keeps the field's
            // own font.
            if (block != nullptr && style != nullptr)
            {
                // A style whose font is not in the table still sets size and text style.
                if (const ZVHcFont *font = FindFont(importer, style->font))
                    ZVBlockSetFontName(block, ZVNameLookupCString(font->name.c_str()));
                ZVBlockSetTextSize(block, style->size);
                ZVBlockSetTextStyle(block, true, style->style);
            }
            at = piece_end;
        }
        if (end >= text.size())
            break;
        start = end + 1;
    }
    // The text is filed under the card id, 0 for a background's own contents. The ring is null
    // only when the very first paragraph could not be made, and the field is then left as it was.
    if (ring != nullptr)
        ZVFieldSetParagraphs(field, ring, card_id);
}

// The same record means different things by target: text for a field, a label for a button with a
// shared hilite or for card id 0, and otherwise the button's hilite on that one card.
void GiveContents(const ZVHcImporter &importer, ZVControl *control, const ZVHcPart &part, const ZVHcContents &contents,
                  uint32_t card_id)
{
    if (part.type == 2)
    {
        SetFieldText(importer, static_cast<ZVField *>(control), contents, card_id);
        return;
    }
    ZVButton *button = ZVObjectAsButton(control);
    if (button == nullptr)
        return;
    if ((button->flags & 0x10000) != 0 || card_id == 0)
    {
        ZVStringRef label = nullptr;
        if (MakeString(contents.text, label))
        {
            // The copied template's label is let go before it is replaced. The new string passes
            // to the button, so it is not released here.
            ZVValueRelease(button->label);
            button->label = label;
        }
        return;
    }
    ZVCardData *data = ZVCardDataCreate(card_id);
    if (data != nullptr)
    {
        // Only the first character counts: "1" is on, anything else or empty text is off.
        ZVCardDataSetHilite(data, !contents.text.empty() && contents.text[0] == '1');
        ZVDLListAppendTo(data, button->cardhilites);
    }
}

// A 1-bit picture as a 32-bit bitmap: image bits black, mask bits without image bits white,
// the rest transparent.
ZVImageBitmap *MakePicture(const std::vector<uint8_t> &image, const int32_t (&image_rect)[4],
                           const std::vector<uint8_t> *mask, const int32_t (&mask_rect)[4], int32_t (&r_rect)[4])
{
    // The rectangles are left, top, width, height. The result covers both: image {10, 10, 20, 20}
    // and mask {5, 12, 30, 10} give {5, 10, 30, 20}.
    int32_t left = image_rect[0], top = image_rect[1];
    int32_t right = image_rect[0] + image_rect[2], bottom = image_rect[1] + image_rect[3];
    if (mask != nullptr)
    {
        left = std::min(left, mask_rect[0]);
        top = std::min(top, mask_rect[1]);
        right = std::max(right, mask_rect[0] + mask_rect[2]);
        bottom = std::max(bottom, mask_rect[1] + mask_rect[3]);
    }
    r_rect[0] = left, r_rect[1] = top, r_rect[2] = right - left, r_rect[3] = bottom - top;
    ZVImageBitmap *bitmap = nullptr;
    // The size is checked before the bitmap is created, and the pixel count is taken in 64 bits so
    // that the product cannot wrap.
    if (!ZVImageBitmapSizeIsAcceptable(uint32_t(r_rect[2]), uint32_t(r_rect[3])) ||
        uint64_t(r_rect[2]) * uint64_t(r_rect[3]) > kZVHcMaximumPicturePixels ||
        !ZVImageBitmapCreate(uint32_t(r_rect[2]), uint32_t(r_rect[3]), bitmap))
        return nullptr;
    ZVImageBitmapFill(bitmap, 0);
    // Reads one bit in picture coordinates. Points outside the rectangle read as unset, which lets
    // image and mask differ in size and place within the union.
    auto bit = [](const std::vector<uint8_t> &rows, const int32_t (&rect)[4], int32_t x, int32_t y) {
        x -= rect[0];
        y -= rect[1];
        if (rows.empty() || x < 0 || y < 0 || x >= rect[2] || y >= rect[3])
            return false;
        // Rows are padded to four bytes, as ZVHcDecodeBitmap writes them: a width of 33 takes 8
        // bytes. Non-empty rows must hold rect[3] rows of that length.
        size_t rowbytes = size_t(rect[2] + 31) / 32 * 4;
        // The leftmost pixel is the highest bit: x = 10 is byte 1, mask 0x20.
        return (rows[size_t(y) * rowbytes + size_t(x) / 8] & (0x80 >> (x % 8))) != 0;
    };
    for (int32_t y = top; y < bottom; y++)
    {
        uint32_t *row = ZVImageBitmapRow(bitmap, uint32_t(y - top));
        for (int32_t x = left; x < right; x++)
        {
            bool black = bit(image, image_rect, x, y);
            bool inside = black || (mask != nullptr && bit(*mask, mask_rect, x, y));
            row[x - left] = black ? 0xFF000000u : inside ? 0xFFFFFFFFu : 0;
        }
    }
    bitmap->has_transparency = 1;
    return bitmap;
}

// The bitmap stays the caller's, who frees it after this call. With a null bitmap the image is
// still made, but no pixels are set.
ZVImage *NewImage(ZVStack *stack, uint32_t id, const int32_t (&rect)[4], ZVImageBitmap *bitmap)
{
    ZVImage *image = static_cast<ZVImage *>(CopyTemplate(ZVTemplateImage, stack));
    if (image == nullptr)
        return nullptr;
    image->id = id;
    image->rect = {int16_t(rect[0]), int16_t(rect[1]), uint16_t(rect[2]), uint16_t(rect[3])};
    if (bitmap != nullptr)
        ZVImageSetBitmap(image, bitmap, false);
    return image;
}

// The pictures by id; each is built once, for the first card or background that shows it.
struct Pictures
{
    // Picture id to its index in importer.bitmaps.
    std::unordered_map<uint32_t, size_t> records;
    // A null entry marks a picture that was tried and could not be built.
    std::unordered_map<uint32_t, ZVImage *> built;
};

// r_new is true only for the call that built the image. Later calls return the same image with
// r_new false, and callers then must not place it again. For the same reason visible counts only
// on the first call.
ZVImage *BuildPicture(ZVHcImporter &importer, Pictures &pictures, ZVStack *stack, uint32_t id, bool visible,
                      bool &r_new)
{
    r_new = false;
    auto done = pictures.built.find(id);
    if (done != pictures.built.end())
        return done->second;
    auto found = pictures.records.find(id);
    if (found == pictures.records.end())
        return nullptr;
    ZVHcBitmapRecord &record = importer.bitmaps[found->second];
    // Entered before the work starts, so that each early return below leaves the null and the
    // picture is not tried a second time.
    pictures.built[id] = nullptr;
    // A picture logged as too large is left out, not built empty at its full size.
    if (record.refused)
        return nullptr;
    int32_t rect[4];
    ZVImageBitmap *bitmap = MakePicture(record.imagerows, record.image,
                                        record.maskrows.empty() ? nullptr : &record.maskrows, record.mask, rect);
    if (bitmap == nullptr)
        return nullptr;
    ZVImage *image = NewImage(stack, record.id, rect, bitmap);
    ZVImageBitmapFree(bitmap);
    if (image != nullptr && !visible)
        image->flags &= ~kZVObjectFlagVisible;
    pictures.built[id] = image;
    r_new = image != nullptr;
    return image;
}

// Used for the backgrounds and for the icon and cursor sheets; the group is marked shared, and the
// caller adds it to the stack.
ZVGroup *NewGroup(ZVStack *stack, uint32_t id)
{
    ZVGroup *group = ZVObjectAsGroup(CopyTemplate(ZVTemplateGroup, stack));
    if (group == nullptr)
        return nullptr;
    group->id = id;
    group->flags = (group->flags & ~kGroupFlagNoBackground) | kGroupFlagShared;
    return group;
}

void AppendChild(ZVGroup *group, ZVControl *control)
{
    // Replaces the stack as owner, which CopyTemplate had set.
    control->owner = group;
    ZVDLListAppendTo(control, group->controls);
}

// The icons or cursors as images on a sheet of cells, 512 pixels wide, in a hidden group.
void BuildSheet(ZVHcImporter &importer, ZVStack *stack, const std::vector<ZVHcIconRecord> &icons, bool cursors)
{
    // Without icons no group is made and no id is used up.
    if (icons.empty())
        return;
    ZVGroup *group = NewGroup(stack, ++importer.maxid);
    if (group == nullptr)
        return;
    ZVObjectSetNameFromCString(group, cursors ? "HC cursors" : "HC Icons");
    group->flags &= ~kZVObjectFlagVisible;
    ZVStackAppendControl(stack, group);
    int32_t cell = cursors ? 16 : 32;
    // 16 icons or 32 cursors to a row. Icon index 17 falls in column 1 of row 1, at 32, 32.
    uint32_t per_row = 512 / uint32_t(cell);
    for (size_t i = 0; i < icons.size(); i++)
    {
        const ZVHcIconRecord &icon = icons[i];
        int32_t rect[4] = {int32_t(i % per_row) * cell, int32_t(i / per_row) * cell, cell, cell};
        // An icon is 32 rows of four bytes, a cursor 16 rows of two.
        std::vector<uint8_t> bits(icon.bits, icon.bits + (cursors ? 32 : 128));
        std::vector<uint8_t> mask(icon.mask, icon.mask + 32);
        int32_t rows_rect[4] = {0, 0, cell, cell}, union_rect[4];
        ZVImageBitmap *bitmap = nullptr;
        if (cursors)
        {
            // 16-pixel rows are two bytes; the decoder's rows are four.
            std::vector<uint8_t> wide_bits(64, 0), wide_mask(64, 0);
            for (uint32_t y = 0; y < 16; y++)
                for (uint32_t b = 0; b < 2; b++)
                {
                    // Source byte y * 2 + b moves to y * 4 + b, so row 1 goes from bytes 2 and 3
                    // to bytes 4 and 5; the two padding bytes stay zero.
                    wide_bits[y * 4 + b] = bits[y * 2 + b];
                    wide_mask[y * 4 + b] = mask[y * 2 + b];
                }
            bitmap = MakePicture(wide_bits, rows_rect, &wide_mask, rows_rect, union_rect);
        }
        else
            bitmap = MakePicture(bits, rows_rect, nullptr, rows_rect, union_rect);
        // The id is widened through 16 unsigned bits, so -1 becomes 65535. ZVHcBuiltinIconId and
        // the maxid scan convert the same way, and buttons find the image by this number. The
        // place on the sheet comes from rect, not from the union rectangle.
        ZVImage *image = NewImage(stack, uint16_t(icon.id), rect, bitmap);
        ZVImageBitmapFree(bitmap);
        if (image == nullptr)
            continue;
        if (!icon.name.empty())
            SetText(image, icon.name, "");
        if (cursors)
        {
            image->hot_x = icon.hotx;
            image->hot_y = icon.hoty;
        }
        AppendChild(group, image);
    }
}

void BuildSounds(ZVHcImporter &importer, ZVStack *stack)
{
    for (ZVHcSoundRecord &sound : importer.sounds)
    {
        ZVAudioClip *clip = ZVObjectAsAudioClip(ZVAudioClipConstruct());
        if (clip == nullptr)
            continue;
        clip->id = uint16_t(sound.id);
        SetText(clip, sound.name, "");
        void *samples = nullptr;
        // The clip needs its own copy because the importer's vectors end with the import. An empty
        // sound or a failed copy still yields a clip, without samples.
        if (!sound.samples.empty() && ZVMemoryAllocateCopy(sound.samples.data(), sound.samples.size(), samples))
        {
            clip->samples = static_cast<uint8_t *>(samples);
            clip->size = uint32_t(sound.samples.size());
        }
        clip->format = kZVAudioFormatSignedLinear;
        clip->nchannels = 1;
        clip->swidth = 1;
        clip->rate = uint16_t(sound.rate);
        clip->owner = stack;
        ZVStackAppendAudioClip(stack, clip);
    }
}

// The built controls of a card or background, in part order.
struct BuiltParts
{
    // Points into the importer's vectors, which must not grow or go away while this is in use.
    const ZVHcCardRecord *record;
    std::vector<ZVControl *> controls; // parallel to record->parts; none where one failed
};

ZVControl *FindPart(const BuiltParts &built, uint16_t id)
{
    // A field of the id first, then a button.
    for (uint8_t type : {2, 1})
        for (size_t i = 0; i < built.record->parts.size(); i++)
            if (built.record->parts[i].id == id && built.record->parts[i].type == type)
                return built.controls[i];
    // Also the result for a part that was found but not built is null, since its slot in controls
    // holds null.
    return nullptr;
}

// The control must not be null: slots of failed parts are null too and would match the wrong part.
const ZVHcPart *PartOf(const BuiltParts &built, ZVControl *control)
{
    for (size_t i = 0; i < built.controls.size(); i++)
        if (built.controls[i] == control)
            return &built.record->parts[i];
    return nullptr;
}

void BuildParts(ZVHcImporter &importer, ZVStack *stack, BuiltParts &r_built)
{
    // Adds one entry for each part, null on failure, which keeps the indexes of controls and parts
    // in step. Call it once for each BuiltParts.
    for (const ZVHcPart &part : r_built.record->parts)
        r_built.controls.push_back(part.type == 1 ? BuildButton(importer, stack, part) : BuildField(importer, stack, part));
}

void Distribute(const ZVHcImporter &importer, const BuiltParts &built, const ZVHcContents &contents, uint32_t card_id)
{
    ZVControl *control = FindPart(built, contents.part);
    // Contents for a part that does not exist or was not built are dropped.
    if (control != nullptr)
        GiveContents(importer, control, *PartOf(built, control), contents, card_id);
}

uint32_t CardFlags(uint8_t flags)
{
    // A byte of 0x48 gives 0x30000. Bit 0x20 of the same byte is not mapped here; it hides the
    // picture and is tested where the picture is built.
    return ((flags & 0x08) != 0 ? 0x20000u : 0u) | ((flags & 0x40) != 0 ? 0x10000u : 0u);
}

} // namespace

uint32_t ZVHcBuiltinIconId(const ZVHcImporter &importer, int32_t id)
{
    if (id == 0)
        return 0;
    // The file's own icons come first and keep their id, which is the id BuildSheet gives their
    // image. With no such record 1000 becomes 344, and an id not in the table becomes 330.
    for (const ZVHcIconRecord &icon : importer.icons)
        if (icon.id == id)
            return uint16_t(id);
    for (const IconPair &pair : kBuiltinIcons)
        if (pair.hypercard == id)
            return pair.engine;
    return kFallbackIcon;
}

// The order matters: ids are reserved before a new one is drawn, and backgrounds are built before
// cards, which refer to their groups by id and fill their controls. Objects that cannot be made
// are left out, and the result is true even so.
bool ZVHcBuildStack(ZVHcImporter &importer, ZVStringRef path, ZVStack *stack)
{
    for (const std::vector<ZVHcIconRecord> *list : {&importer.icons, &importer.cursors})
        for (const ZVHcIconRecord &icon : *list)
            importer.maxid = std::max<uint32_t>(importer.maxid, uint16_t(icon.id));
    for (const ZVHcSoundRecord &sound : importer.sounds)
        importer.maxid = std::max<uint32_t>(importer.maxid, uint16_t(sound.id));
    stack->flags |= 0x00C80000u;
    if (path != nullptr)
    {
        // Walks back to just after the last slash: "/a/b.stk" stops at 3 and names the stack
        // "b.stk". A path without a slash is used whole.
        uint32_t length = ZVStringGetLength(path), start = length;
        while (start > 0 && ZVStringGetCharAtIndex(path, start - 1) != '/')
            start--;
        ZVStringRef leaf = nullptr;
        ZVNameRef name = nullptr;
        if (ZVStringCopySubstring(path, start, length - start, leaf) && ZVNameCreate(leaf, name))
            ZVObjectSetName(stack, name);
        ZVValueRelease(leaf);
        ZVValueRelease(name);
    }
    // The empty name keeps the one just taken from the path.
    SetText(stack, "", importer.script);
    stack->rect = {0, 0, importer.width, importer.height};
    SetFont(stack, "helvetica", 12, kZVHcStylePlain);
    stack->textheight = 16;

    Pictures pictures;
    // emplace keeps the first entry, so of two pictures with one id the earlier record is used.
    for (size_t i = 0; i < importer.bitmaps.size(); i++)
        pictures.records.emplace(importer.bitmaps[i].id, i);

    // Backgrounds: shared groups of the card's size with their picture and parts.
    std::vector<BuiltParts> backgrounds;
    // Runs parallel to backgrounds, with null where a group could not be made; background_index
    // gives the position in both.
    std::vector<ZVGroup *> groups;
    std::unordered_map<uint32_t, size_t> background_index;
    for (const ZVHcCardRecord &record : importer.backgrounds)
    {
        // A background id met again names the first background of that id.
        if (!background_index.emplace(record.id, backgrounds.size()).second)
            continue;
        BuiltParts built = {&record, {}};
        ZVGroup *group = NewGroup(stack, record.id);
        if (group != nullptr)
        {
            SetText(group, record.name, record.script);
            group->rect = {0, 0, importer.width, importer.height};
            group->flags |= CardFlags(record.flags);
            // A picture another background already shows comes back with made false and is not
            // added to this group.
            bool made = false;
            if (record.bitmap != 0)
                if (ZVImage *picture =
                        BuildPicture(importer, pictures, stack, record.bitmap, (record.flags & 0x20) == 0, made))
                    if (made)
                        AppendChild(group, picture);
            BuildParts(importer, stack, built);
            for (ZVControl *control : built.controls)
                if (control != nullptr)
                    AppendChild(group, control);
            // Card id 0 makes these the background's own contents: field text is filed under 0 and
            // button text becomes the label.
            for (const ZVHcContents &contents : record.contents)
                Distribute(importer, built, contents, 0);
            ZVStackAppendControl(stack, group);
        }
        // Both lists grow even when the group failed, or the later indexes would no longer match.
        backgrounds.push_back(std::move(built));
        groups.push_back(group);
    }

    // The card order: the PAGE entries, each a card id with the mark in its flags byte.
    struct Entry
    {
        uint32_t id;
        bool marked;
    };
    std::vector<Entry> order;
    // An entry is read as five bytes, four of id and one of flags, so a smaller size cannot be
    // right, and a size of 0 would keep the loop below from advancing.
    if (!importer.pages.empty() && importer.entrysize >= 5)
    {
        for (const std::vector<uint8_t> &page : importer.pages)
            for (size_t at = 24; at + 5 <= page.size(); at += importer.entrysize)
            {
                // The id is stored high byte first: 00 00 0B 5A is 2906.
                uint32_t id = (uint32_t(page[at]) << 24) | (uint32_t(page[at + 1]) << 16) | (uint32_t(page[at + 2]) << 8) |
                              page[at + 3];
                // A zero id ends this page only; the next page is still read.
                if (id == 0)
                    break;
                order.push_back({id, (page[at + 4] & 0x10) != 0});
            }
    }
    else
    {
        // A file with no pages at all takes the same path without a log line.
        if (!importer.pages.empty())
            ZVHcLog("Error: bad card entry size %d", int(importer.entrysize));
        // Falls back to the order of the card records; the marks stand in the page entries, so no
        // card is marked.
        for (const ZVHcCardRecord &record : importer.cards)
            order.push_back({record.id, false});
    }

    // Each card once, the first record of its id.
    std::unordered_map<uint32_t, const ZVHcCardRecord *> cards;
    for (const ZVHcCardRecord &record : importer.cards)
        cards.emplace(record.id, &record);
    for (const Entry &entry : order)
    {
        auto found = cards.find(entry.id);
        if (found == cards.end() || found->second == nullptr)
            continue;
        const ZVHcCardRecord *record = found->second;
        // Spends the record, so a card listed twice is built once, at its first place in the
        // order.
        found->second = nullptr;
        ZVCard *card = new ZVCard();
        card->id = record->id;
        SetText(card, record->name, record->script);
        card->flags |= CardFlags(record->flags);
        card->rect = {0, 0, importer.width, importer.height};
        ZVStackAppendCard(stack, card);
        if (entry.marked)
            ZVCardSetMarked(card, true);
        auto background = background_index.find(record->background);
        if (background != background_index.end() && groups[background->second] != nullptr)
        {
            // The background's group comes first in the card's list, ahead of its picture and its
            // own parts.
            ZVCardAppendRefId(card, groups[background->second]->id);
            // A card's contents are split by this flag: these go to the background's shared
            // controls under this card's id, the rest to the card's own parts further down.
            for (const ZVHcContents &contents : record->contents)
                if (contents.background)
                    Distribute(importer, backgrounds[background->second], contents, record->id);
        }
        bool made = false;
        if (record->bitmap != 0)
            if (ZVImage *picture =
                    BuildPicture(importer, pictures, stack, record->bitmap, (record->flags & 0x20) == 0, made))
                // A picture another card or background showed first is not placed again: an
                // image belongs to one of them.
                if (made)
                {
                    // The image lives in the stack's control list; the card only names it by id.
                    ZVStackAppendControl(stack, picture);
                    ZVCardAppendRefId(card, picture->id);
                }
        BuiltParts built = {record, {}};
        BuildParts(importer, stack, built);
        for (const ZVHcContents &contents : record->contents)
            if (!contents.background)
                Distribute(importer, built, contents, record->id);
        for (ZVControl *control : built.controls)
            if (control != nullptr)
            {
                ZVStackAppendControl(stack, control);
                ZVCardAppendRefId(card, control->id);
            }
    }

    // Comes after the cards, though buttons already refer to these images: the link is by id, so
    // the images need not exist earlier.
    BuildSheet(importer, stack, importer.icons, false);
    BuildSheet(importer, stack, importer.cursors, true);
    BuildSounds(importer, stack);
    // A stack always has a card.
    if (stack->cards == nullptr)
    {
        // Reached when there were no cards or when no page entry matched a card record.
        ZVCard *card = new ZVCard();
        card->id = ++importer.maxid;
        card->rect = {0, 0, importer.width, importer.height};
        ZVStackAppendCard(stack, card);
    }
    // Read last, because parts, sheet groups and the spare card all advance the counter.
    stack->id = importer.maxid;
    return true;
}

bool ZVHcImportStack(ZVStringRef path, const uint8_t *bytes, uint32_t length, ZVStack *stack)
{
    // Cleared first, so that an earlier import's log does not remain if the line below cannot be
    // formatted.
    ZVHcLogSet(ZVEmptyString);
    ZVStringRef shown = path != nullptr ? path : ZVEmptyString;
    ZVStringRef line = nullptr;
    if (ZVStringFormat(line, "Loading stack %@...", shown))
    {
        // This line is set without a newline at its end; ZVHcShowImportStatus takes a newline in
        // the log as the sign that more was written.
        ZVHcLogSet(line);
        ZVValueRelease(line);
    }
    // Each import starts afresh: its own id counter and pattern store.
    ZVHcImporter importer;
    // The reader does not get the stack, so a file it refuses leaves the stack as it was.
    if (!ZVHcStackImport(importer, bytes, length))
        return false;
    return ZVHcBuildStack(importer, path, stack);
}

void ZVHcShowImportStatus(ZVStack *stack)
{
    (void)stack;
    // The log grew past its first line.
    ZVStringRef log = ZVHcLogGet();
    uint32_t ignored = 0;
    // Nothing opens while error dialogs are locked, when only the loading line was logged, or when
    // there is no default stack to search from and take the rectangle from.
    if (ZVLockErrorDialogs || !ZVStringFirstIndexOfChar(log, 0x0A, 0, kZVStringOptionCompareExact, ignored) || ZVDefaultStack == nullptr)
        return;
    ZVStack *status = ZVTheStackHost.Get().FindStackByName(ZVDefaultStack, ZVNameHyperCardImportStatus);
    if (status == nullptr)
        return;
    ZVStackOpenRect(status, ZVDefaultStack->rect, kZVStackModeModeless, nullptr, 0, 0);
}

bool ZVCardStackImporter::Import(ZVStringRef file_name, const uint8_t *bytes, uint32_t length, ZVStack *stack)
{
    return ZVHcImportStack(file_name, bytes, length, stack);
}

// Depends on the log that Import filled, so it has to run after it and before another import
// resets that log.
void ZVCardStackImporter::Opened(ZVStack *stack) { ZVHcShowImportStatus(stack); }
