// Colour transforms into sRGB over LittleCMS 2: from a calibrated RGB space (white point,
// primaries and gamma) or from an embedded ICC profile (RGB or CMYK), applied in place to
// 0xAARRGGBB pixels (a CMYK source reads its four bytes as C, M, Y, K from high to low).
#pragma once

#include <cstdint>

struct ZVPlatformColorTransform;

// White point and primaries as x, y chromaticities.
ZVPlatformColorTransform *ZVPlatformColorTransformCreateCalibrated(double white_x, double white_y, double red_x,
                                                                   double red_y, double green_x, double green_y,
                                                                   double blue_x, double blue_y, double gamma);
// None when the profile cannot be read or is neither RGB nor CMYK.
ZVPlatformColorTransform *ZVPlatformColorTransformCreateFromProfile(const uint8_t *profile, uint32_t length);
bool ZVPlatformColorTransformIsCMYK(ZVPlatformColorTransform *transform);
void ZVPlatformColorTransformDestroy(ZVPlatformColorTransform *transform);
// Rows of stride bytes; the alpha byte is kept.
bool ZVPlatformColorTransformApply(ZVPlatformColorTransform *transform, uint32_t *pixels, uint32_t width,
                                   uint32_t height, uint32_t stride);
