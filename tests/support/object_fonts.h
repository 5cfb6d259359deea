// The text layer's fonts as drawing tests without a stack measure them: the cache's fonts by the
// style word as given, no flags, left-to-right text. Install in SetUp wires them over the
// object model's font host; Remove in TearDown puts the real host back.
#pragma once

#include <optional>

#include "display/font_list.h"
#include "foundation/foundation.h"
#include "graphics/gfx/gfx.h"
#include "objects/object_appearance.h"
#include "support/wired_scope.h"
#include "text/font.h"

namespace objectfonts
{
class Host final : public ZVObjectFontHost
{
public:
    ZVFont *Find(ZVNameRef name, uint16_t style, uint16_t size, uint32_t) override
    {
        ZVFont *font = nullptr;
        return ZVFontFind(name, style, size, font) ? font : nullptr;
    }
    ZVFont *Retain(ZVFont *font) override { return ZVFontRetain(font); }
    void Release(ZVFont *font) override { ZVFontRelease(font); }
    uint32_t GetFlags(ZVFont *) override { return 0; }
    uint32_t Measure(ZVFont *font, ZVStringRef text) override
    {
        return uint32_t(ZVFontMeasureText(font, text, ZVGfxTransformMakeIdentity()));
    }
    void GetMetrics(ZVFont *font, int32_t &r_ascent, int32_t &r_descent) override
    {
        r_ascent = ZVFontGetAscent(font);
        r_descent = ZVFontGetDescent(font);
    }
    bool IsRightToLeft(ZVStringRef) override { return false; }
    bool StackWantsFlag(ZVObject *) override { return false; }
};

inline std::optional<ZVWiredScope<ZVObjectFontHost>> &Wiring()
{
    static std::optional<ZVWiredScope<ZVObjectFontHost>> wiring;
    return wiring;
}

// The font list and one font of the name and size; false when they cannot be made.
inline bool Install(const char *name, uint16_t size, ZVFontList *&r_list, ZVFont *&r_font)
{
    static Host host;
    if (!ZVFontListCreate(r_list))
        return false;
    ZVFontCacheSetFontList(r_list);
    Wiring().emplace(ZVTheObjectFontHost, &host);
    return ZVFontFind(ZVNameLookupCString(name), 0, size, r_font);
}
inline void Remove(ZVFontList *list, ZVFont *font)
{
    ZVFontRelease(font);
    Wiring().reset();
    ZVFontCacheSetFontList(nullptr);
    ZVFontListDestroy(list);
}
} // namespace objectfonts
