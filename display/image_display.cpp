// The display's image services and their defaults.
#include "display/image_display.h"

#include "graphics/image_bitmap.h"

namespace
{
ZVColorTransformRef DefaultCreate(const ZVColorSpaceInfo &) { return nullptr; }
void DefaultDestroy(ZVColorTransformRef) {}
bool DefaultTransform(ZVColorTransformRef, ZVImageBitmap *) { return false; }

ZVColor DefaultPaletteColor(uint32_t index)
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

const ZVImageDisplayServices kDefaults = {DefaultCreate, DefaultDestroy, DefaultTransform, DefaultPaletteColor};
ZVImageDisplayServices s_services = kDefaults;
} // namespace

void ZVImageDisplayServicesInstall(const ZVImageDisplayServices *services)
{
    s_services = kDefaults;
    if (services == nullptr)
        return;
#define ZV_TAKE(field) if (services->field != nullptr) s_services.field = services->field
    ZV_TAKE(create_color_transform);
    ZV_TAKE(destroy_color_transform);
    ZV_TAKE(transform_image_colors);
    ZV_TAKE(get_palette_color);
#undef ZV_TAKE
}

ZVColorTransformRef ZVDisplayCreateColorTransform(const ZVColorSpaceInfo &info)
{
    return s_services.create_color_transform(info);
}

void ZVDisplayDestroyColorTransform(ZVColorTransformRef transform)
{
    if (transform != nullptr)
        s_services.destroy_color_transform(transform);
}

bool ZVDisplayTransformImageColors(ZVColorTransformRef transform, ZVImageBitmap *bitmap)
{
    return transform != nullptr && s_services.transform_image_colors(transform, bitmap);
}

ZVColor ZVDisplayGetPaletteColor(uint32_t index)
{
    if (index > 255)
        return ZVColor{};
    return s_services.get_palette_color(index);
}
