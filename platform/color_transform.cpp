// Colour transforms over LittleCMS 2, to the sRGB profile it builds itself. Calibrated spaces
// use relative colorimetric intent with the graphics (perceptual) table where a profile has
// several; embedded profiles relative colorimetric, as the pictures that carry them expect.
#include "platform/color_transform.h"

#include <lcms2.h>

#include <new>

struct ZVPlatformColorTransform
{
    cmsHTRANSFORM transform;
    bool cmyk;
};

namespace
{
ZVPlatformColorTransform *Make(cmsHPROFILE source, bool cmyk, cmsUInt32Number intent)
{
    if (source == nullptr)
        return nullptr;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // Pixels are 0xAARRGGBB words: in memory B, G, R, A on this machine; CMYK words as given.
    cmsUInt32Number input = cmyk ? TYPE_KYMC_8 : TYPE_BGRA_8;
    cmsHTRANSFORM transform =
        srgb != nullptr ? cmsCreateTransform(source, input, srgb, TYPE_BGRA_8, intent, cmyk ? 0 : cmsFLAGS_COPY_ALPHA)
                        : nullptr;
    if (srgb != nullptr)
        cmsCloseProfile(srgb);
    cmsCloseProfile(source);
    if (transform == nullptr)
        return nullptr;
    ZVPlatformColorTransform *record = new (std::nothrow) ZVPlatformColorTransform{transform, cmyk};
    if (record == nullptr)
        cmsDeleteTransform(transform);
    return record;
}
} // namespace

ZVPlatformColorTransform *ZVPlatformColorTransformCreateCalibrated(double white_x, double white_y, double red_x,
                                                                   double red_y, double green_x, double green_y,
                                                                   double blue_x, double blue_y, double gamma)
{
    if (!(gamma > 0) || !(white_y > 0) || !(red_y > 0) || !(green_y > 0) || !(blue_y > 0))
        return nullptr;
    cmsCIExyY white = {white_x, white_y, 1.0};
    cmsCIExyYTRIPLE primaries = {{red_x, red_y, 1.0}, {green_x, green_y, 1.0}, {blue_x, blue_y, 1.0}};
    // The space's gamma is the decoding exponent.
    cmsToneCurve *curve = cmsBuildGamma(nullptr, 1.0 / gamma);
    if (curve == nullptr)
        return nullptr;
    cmsToneCurve *curves[3] = {curve, curve, curve};
    cmsHPROFILE source = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return Make(source, false, INTENT_RELATIVE_COLORIMETRIC);
}

ZVPlatformColorTransform *ZVPlatformColorTransformCreateFromProfile(const uint8_t *profile, uint32_t length)
{
    if (profile == nullptr || length == 0)
        return nullptr;
    cmsHPROFILE source = cmsOpenProfileFromMem(profile, length);
    if (source == nullptr)
        return nullptr;
    cmsColorSpaceSignature space = cmsGetColorSpace(source);
    if (space != cmsSigRgbData && space != cmsSigCmykData)
    {
        cmsCloseProfile(source);
        return nullptr;
    }
    return Make(source, space == cmsSigCmykData, INTENT_RELATIVE_COLORIMETRIC);
}

bool ZVPlatformColorTransformIsCMYK(ZVPlatformColorTransform *transform) { return transform != nullptr && transform->cmyk; }

void ZVPlatformColorTransformDestroy(ZVPlatformColorTransform *transform)
{
    if (transform == nullptr)
        return;
    cmsDeleteTransform(transform->transform);
    delete transform;
}

bool ZVPlatformColorTransformApply(ZVPlatformColorTransform *transform, uint32_t *pixels, uint32_t width,
                                   uint32_t height, uint32_t stride)
{
    if (transform == nullptr || pixels == nullptr)
        return false;
    cmsDoTransformLineStride(transform->transform, pixels, pixels, width, height, stride, stride, 0, 0);
    // CMYK carries no alpha: the pixels come out opaque.
    if (transform->cmyk)
        for (uint32_t y = 0; y < height; y++)
        {
            uint32_t *row = reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(pixels) + size_t(y) * stride);
            for (uint32_t x = 0; x < width; x++)
                row[x] |= 0xFF000000u;
        }
    return true;
}
