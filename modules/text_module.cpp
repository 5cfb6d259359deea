// The Text module's functions: the installed font names, and the sizes and styles of a family,
// from the font list the text layer's cache uses (the window system's fonts; without a user
// interface the list is empty). The font files in use come from the cache's own list; loading
// and unloading them is text/font_commands.cpp.

#include "modules/text_module.h"

#include "display/font_list.h"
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
