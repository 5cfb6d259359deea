// Density variants of image files: a name with a suffix such as "@2x" before its extension is
// the same picture at another pixel density. A density set holds every variant found for a path
// and draws from the one that suits the scale; the search for a name strips "file:" and
// "binfile:", resolves relative names against the stack's folder, then the current folder.
#pragma once

#include <cstdint>
#include <string>

#include "images/image_rep.h"

class ZVStack;

class ZVDensityImageRep : public ZVListedImageRep
{
public:
    ZVImageRep **variants = nullptr; // held
    float *densities = nullptr;
    uint32_t count = 0;
    bool locked = false;
    uint32_t locked_index = 0;
    ZVStringRef key = nullptr; // owned: the path it was asked for

    ~ZVDensityImageRep() override;
    ZVImageRepKind GetKind() override { return kZVImageRepKindFile; }
    ZVStringRef GetKey() override { return key; }
    uint32_t GetCompression() override;
    uint32_t GetFrameCount() override;
    bool LockBitmapFrame(uint32_t index, float scale, ZVImageFrame *&r_frame) override;
    void UnlockBitmapFrame(uint32_t index, ZVImageFrame *frame) override;
    bool LockDrawableFrame(uint32_t index, float scale, ZVImageDrawableFrame &r_frame) override;
    void UnlockDrawableFrame(uint32_t index, ZVImageDrawableFrame &frame) override;
    bool GetGeometry(uint32_t &r_width, uint32_t &r_height) override;

    // The index of the variant for the scale.
    uint32_t ChooseVariant(float scale);
};

// The density a suffix names ("" is 1.0); false for no suffix of the table.
bool ZVImageDensityForSuffix(const std::string &suffix, float &r_density);
// The path split into base, extension and density; false for an empty path.
bool ZVImageSplitDensityPath(const std::string &path, std::string &r_base, std::string &r_extension,
                             bool &r_has_density, float &r_density);
// The representation of the variant at the density (listed under its first name), or none when
// no candidate exists.
bool ZVImageRepFindAtDensity(const std::string &base, const std::string &extension, float density,
                             ZVImageRep *&r_rep);
// A path's representation: the variant its suffix names, else a density set of every variant
// found; none (with success) when no file exists.
bool ZVImageRepFindForPath(ZVStringRef path, ZVImageRep *&r_rep);
// A name's representation; false when none is found. URLs are never fetched: they are refused.
bool ZVImageRepFindForName(ZVStringRef name, ZVStack *stack, ZVImageRep *&r_rep);
