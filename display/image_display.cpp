// What the image layer asks of the display: the current display's colour transforms, and the
// fixed palette.
#include "display/image_display.h"

#include "display/display.h"
#include "graphics/image_bitmap.h"

namespace
{
ZVColor PaletteColor(uint32_t index)
{
    ZVColor color = {};
    uint32_t pixel;
    if (index < 216)
    {
        uint32_t r = 255 - index / 36 * 51, g = 255 - index / 6 % 6 * 51, b = 255 - index % 6 * 51;
        pixel = ZVPixelCompose(0xFF, uint8_t(r), uint8_t(g), uint8_t(b));
    }
    else
    {
        // Grays between the cube's steps: 250 down to 5 in even steps.
        uint32_t level = 250 - (index - 216) * 245 / 39;
        pixel = ZVPixelCompose(0xFF, uint8_t(level), uint8_t(level), uint8_t(level));
    }
    ZVColorFromPixel(pixel, color);
    return color;
}
} // namespace

ZVColorTransformRef ZVDisplayCreateColorTransform(const ZVColorSpaceInfo &info)
{
    return ZVDisplayCurrent != nullptr ? ZVDisplayCurrent->CreateColorTransform(info) : nullptr;
}

void ZVDisplayDestroyColorTransform(ZVColorTransformRef transform)
{
    if (transform != nullptr && ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->DestroyColorTransform(transform);
}

bool ZVDisplayTransformImageColors(ZVColorTransformRef transform, ZVImageBitmap *bitmap)
{
    return transform != nullptr && ZVDisplayCurrent != nullptr &&
           ZVDisplayCurrent->TransformImageColors(transform, bitmap);
}

ZVColor ZVDisplayGetPaletteColor(uint32_t index)
{
    if (index > 255)
        return ZVColor{};
    return PaletteColor(index);
}
