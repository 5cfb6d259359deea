// The text layer's fonts as the object model measures them, for drawing tests that show labels
// without a stack: install in SetUp, remove in TearDown.
#pragma once

#include "display/font_list.h"
#include "graphics/gfx/gfx.h"
#include "objects/object_appearance.h"
#include "text/font.h"

namespace objectfonts
{
inline ZVFont *FindFont(ZVNameRef name, uint16_t style, uint16_t size, uint32_t)
{
    ZVFont *font = nullptr;
    return ZVFontFind(name, style, size, font) ? font : nullptr;
}
inline uint32_t NoFlags(ZVFont *) { return 0; }
inline uint32_t Measure(ZVFont *font, ZVStringRef text)
{
    return uint32_t(ZVFontMeasureText(font, text, ZVGfxTransformMakeIdentity()));
}
inline void Metrics(ZVFont *font, int32_t &r_ascent, int32_t &r_descent)
{
    r_ascent = ZVFontGetAscent(font);
    r_descent = ZVFontGetDescent(font);
}
inline bool LeftToRight(ZVStringRef) { return false; }
inline bool NoStackFlag(ZVObject *) { return false; }
inline const ZVObjectFontServices kServices = {FindFont, ZVFontRetain, ZVFontRelease, NoFlags, Measure, Metrics,
                                               LeftToRight, NoStackFlag};

// The font list and one font of the name and size; false when they cannot be made.
inline bool Install(const char *name, uint16_t size, ZVFontList *&r_list, ZVFont *&r_font)
{
    if (!ZVFontListCreate(true, r_list))
        return false;
    ZVFontCacheSetFontList(r_list);
    ZVObjectFontServicesInstall(&kServices);
    return ZVFontFind(ZVNameLookupCString(name), 0, size, r_font);
}
inline void Remove(ZVFontList *list, ZVFont *font)
{
    ZVFontRelease(font);
    ZVObjectFontServicesInstall(nullptr);
    ZVFontCacheSetFontList(nullptr);
    ZVFontListDestroy(list);
}
} // namespace objectfonts
