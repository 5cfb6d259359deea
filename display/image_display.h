// What the image layer asks of the display: colour transforms from a picture's colour space to
// the display's, applied to decoded bitmaps, and the display's fixed 256-colour palette. The
// current display makes the transforms (ZVDisplay::CreateColorTransform); one that does not
// manage colour, or no display, makes none, and decoders fall back to gamma correction.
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

ZVColorTransformRef ZVDisplayCreateColorTransform(const ZVColorSpaceInfo &info);
void ZVDisplayDestroyColorTransform(ZVColorTransformRef transform);
bool ZVDisplayTransformImageColors(ZVColorTransformRef transform, ZVImageBitmap *bitmap);
// Black beyond 255. The palette is the 216-colour cube (each channel in steps of 51,
// red slowest, from white) followed by a ramp of 40 grays from near white to near black.
ZVColor ZVDisplayGetPaletteColor(uint32_t index);
