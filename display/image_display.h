// What the image layer asks of the display: colour transforms from a picture's colour space to
// the display's, applied to decoded bitmaps, and the display's fixed 256-colour palette. A
// display that manages colour fills the table; until then no transform is made (decoders fall
// back to gamma correction) and the palette is the default one below.
#pragma once

#include <cstdint>

#include "script/exec_value.h"

struct ZVImageBitmap;

enum : uint32_t
{
    kZVColorSpaceCalibratedRGB = 1,
    kZVColorSpaceSRGB = 2,
    kZVColorSpaceICC = 3,
};

struct ZVColorSpaceInfo
{
    uint32_t kind;
    // Calibrated RGB: white point, then the red, green and blue primaries (x, y each), and gamma.
    double white_x, white_y, red_x, red_y, green_x, green_y, blue_x, blue_y, gamma;
    // sRGB.
    int32_t intent;
    // An ICC profile, borrowed for the call.
    const uint8_t *profile;
    uint32_t profile_length;
};

typedef struct ZVColorTransform *ZVColorTransformRef;

struct ZVImageDisplayServices
{
    // None when the space is not managed.
    ZVColorTransformRef (*create_color_transform)(const ZVColorSpaceInfo &info);
    void (*destroy_color_transform)(ZVColorTransformRef transform);
    // Converts the pixels in place; false when that fails.
    bool (*transform_image_colors)(ZVColorTransformRef transform, ZVImageBitmap *bitmap);
    // An entry of the fixed palette, 0 to 255.
    ZVColor (*get_palette_color)(uint32_t index);
};

// Entries left empty keep their defaults; none restores all defaults.
void ZVImageDisplayServicesInstall(const ZVImageDisplayServices *services);

ZVColorTransformRef ZVDisplayCreateColorTransform(const ZVColorSpaceInfo &info);
void ZVDisplayDestroyColorTransform(ZVColorTransformRef transform);
bool ZVDisplayTransformImageColors(ZVColorTransformRef transform, ZVImageBitmap *bitmap);
// Black beyond 255. The default palette is the 216-colour cube (each channel in steps of 51,
// red slowest, from white) followed by a ramp of 40 grays from near white to near black.
ZVColor ZVDisplayGetPaletteColor(uint32_t index);
