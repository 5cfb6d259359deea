// The Text module's functions: the installed font names, and the sizes and styles of a family,
// from the font list the text layer's cache uses (the window system's fonts; without a user
// interface the list is empty). The font files in use come from the cache's own list; loading
// and unloading them is text/font_commands.cpp.

#include "modules/text_module.h"

#include <cstdio>
#include <iterator>

#include "display/display.h"
#include "display/font_list.h"
#include "objects/object_appearance.h"
#include "foundation/foundation.h"
#include "text/font.h"

namespace
{

// The family name before its first comma ("Arial,unicode" names "Arial").
bool FamilyOf(ZVStringRef name, ZVStringRef &r_family)
{
    uint32_t comma = 0;
    if (!ZVStringFirstIndexOfChar(name, ',', 0, kZVStringOptionCompareExact, comma))
    {
        r_family = ZVValueRetain(name);
        return true;
    }
    return ZVStringCopySubstring(name, 0, comma, r_family);
}

// The language names of the display's language numbers; the first row of a number names it.
struct LanguageName
{
    const char *name;
    uint32_t number;
};

const LanguageName kLanguageNames[] = {
    {"ansi", 0},         {"arabic", 5},        {"bulgarian", 9},  {"chinese", 3},  {"english", 0},  {"greek", 12},
    {"hebrew", 6},       {"japanese", 2},      {"korean", 4},     {"lithuanian", 16}, {"polish", 11}, {"roman", 1},
    {"russian", 7},      {"simpleChinese", 13}, {"thai", 14},     {"turkish", 8},  {"ukrainian", 10}, {"unicode", 17},
    {"utf8", 18},        {"vietnamese", 15},   {"w", 17},         {"*", 0},
};

// A list made by the font list as one line per entry.
void Answer(ZVExecContext &ctxt, bool made, ZVListRef list, ZVStringRef &r_result)
{
    r_result = nullptr;
    if (!made || !ZVListCopyAsStringAndRelease(list, r_result))
    {
        if (made)
            ZVValueRelease(list);
        r_result = nullptr;
        ctxt.status = kZVExecStatusError;
    }
}

template <typename Query> void FamilyQuery(ZVExecContext &ctxt, ZVStringRef name, ZVStringRef &r_result, Query query)
{
    ZVStringRef family = nullptr;
    if (!FamilyOf(name, family))
    {
        r_result = nullptr;
        ctxt.status = kZVExecStatusError;
        return;
    }
    ZVListRef list = nullptr;
    bool made = query(family, list);
    ZVValueRelease(family);
    Answer(ctxt, made, list, r_result);
}

} // namespace

void ZVTextEvalFontNames(ZVExecContext &ctxt, ZVStringRef target, ZVStringRef &r_result)
{
    ZVListRef list = nullptr;
    bool made = ZVFontListGetFontNames(ZVFontCacheGetFontList(), target != nullptr ? target : ZVEmptyString, list);
    Answer(ctxt, made, list, r_result);
}

void ZVTextEvalFontLanguage(ZVExecContext &ctxt, ZVStringRef name, ZVNameRef &r_language)
{
    ZVStringRef family = nullptr;
    if (!FamilyOf(name, family))
    {
        r_language = nullptr;
        ctxt.status = kZVExecStatusError;
        return;
    }
    uint32_t number = ZVDisplayCurrent != nullptr ? ZVDisplayCurrent->GetFontLanguage(family) : 0;
    ZVValueRelease(family);
    r_language = ZVValueRetain(ZVEmptyName);
    for (const LanguageName &row : kLanguageNames)
        if (row.number == number)
        {
            ZVValueRelease(r_language);
            r_language = ZVValueRetain(ZVNameLookupCString(row.name));
            break;
        }
}

void ZVTextMeasureText(ZVExecContext &ctxt, ZVObject *object, uint32_t, ZVStringRef text, ZVStringRef mode,
                       ZVStringRef &r_result)
{
    r_result = nullptr;
    ZVRectangle bounds = ZVObjectMeasureText(object, text);
    char buffer[64];
    if (mode == nullptr || ZVStringIsEmpty(mode) ||
        ZVStringIsEqualToCString(mode, "width", kZVStringOptionCompareCaseless))
        snprintf(buffer, sizeof buffer, "%d", int(bounds.width));
    else if (ZVStringIsEqualToCString(mode, "size", kZVStringOptionCompareCaseless))
        snprintf(buffer, sizeof buffer, "%d,%d", int(bounds.width), int(bounds.height));
    else if (ZVStringIsEqualToCString(mode, "bounds", kZVStringOptionCompareCaseless))
        snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", int(bounds.x), int(bounds.y), int(bounds.x) + bounds.width,
                 int(bounds.y) + bounds.height);
    else
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    if (!ZVStringCreateWithCString(buffer, r_result))
        ctxt.status = kZVExecStatusError;
}

void ZVSecurityEvalEncrypt(ZVExecContext &ctxt, ZVStringRef, ZVStringRef &r_result)
{
    r_result = nullptr;
    ctxt.status = kZVExecStatusError;
}

void ZVTextEvalFontSizes(ZVExecContext &ctxt, ZVStringRef name, ZVStringRef &r_result)
{
    FamilyQuery(ctxt, name, r_result, [](ZVStringRef family, ZVListRef &r_list) {
        return ZVFontListGetFontSizes(ZVFontCacheGetFontList(), family, r_list);
    });
}

void ZVTextEvalFontStyles(ZVExecContext &ctxt, ZVStringRef name, uint32_t, ZVStringRef &r_result)
{
    FamilyQuery(ctxt, name, r_result, [](ZVStringRef family, ZVListRef &r_list) {
        return ZVFontListGetFontStyles(ZVFontCacheGetFontList(), family, r_list);
    });
}

void ZVEngineGetFontfilesInUse(ZVExecContext &ctxt, uint32_t &r_count, ZVStringRef *&r_paths)
{
    if (!ZVFontGetFilesInUse(r_count, r_paths))
        ctxt.status = kZVExecStatusError;
}
