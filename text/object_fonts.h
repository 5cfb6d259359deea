// The text layer's side of what objects ask of fonts (objects/object_appearance.h): fonts of the
// cache by name, text style, size and the printer flag a stack formatted for printing asks for,
// their widths and metrics. Defined with the cache in text/font.cpp.
#pragma once

#include "objects/object_appearance.h"

class ZVTextObjectFontHost final : public ZVObjectFontHost
{
public:
    ZVFont *Find(ZVNameRef name, uint16_t style, uint16_t size, uint32_t extra_flags) override;
    ZVFont *Retain(ZVFont *font) override;
    void Release(ZVFont *font) override;
    uint32_t GetFlags(ZVFont *font) override;
    uint32_t Measure(ZVFont *font, ZVStringRef text) override;
    void GetMetrics(ZVFont *font, int32_t &r_ascent, int32_t &r_descent) override;
    bool IsRightToLeft(ZVStringRef text) override;
    bool StackWantsFlag(ZVObject *stack) override;
};
