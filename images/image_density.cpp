// Density variants and the search for an image file's representation. Suffixes compare exactly;
// the extension begins at the first dot of the name part, so "a.b@2x.png" has no density suffix.
// A set's natural size is its 1.0 variant's divided by that variant's density.
//
// Names that are URLs are refused here: loading one would fetch from the network on the engine
// thread while a frame is being locked for drawing with the representation lock held.
#include "images/image_density.h"

#include <cstring>

#include "foundation/foundation.h"
#include "graphics/gfx/gfx.h"
#include "system/system.h"
#include "graphics/image_bitmap.h"
#include "stacks/stack.h"

namespace
{
// A density and the one or two file name suffixes that stand for it; null marks an unused place.
// The first suffix also forms the key under which a variant is cached, so changing their order
// changes the keys.
struct DensitySuffixes
{
    float density;
    const char *suffixes[2];
};

const DensitySuffixes kDensitySuffixes[] = {
    {0.25f, {"@ultra-low", nullptr}}, {0.5f, {"@extra-low", nullptr}}, {0.75f, {"@low", nullptr}},
    {1.0f, {"@medium", ""}},          {1.5f, {"@high", nullptr}},      {2.0f, {"@extra-high", "@2x"}},
    {4.0f, {"@ultra-high", nullptr}},
};

// Exact comparison of floats works because the densities searched for in this file come from the
// same table. Another value finds no entry, which ZVImageRepFindAtDensity treats as no variant,
// not as an error.
const DensitySuffixes *EntryFor(float density)
{
    for (const DensitySuffixes &entry : kDensitySuffixes)
        if (entry.density == density)
            return &entry;
    return nullptr;
}

bool ToText(ZVStringRef string, std::string &r_text)
{
    char *bytes = nullptr;
    uint32_t count = 0;
    if (!ZVStringConvertToUTF8(string, bytes, count))
        return false;
    r_text.assign(bytes, count);
    ZVMemoryDeallocate(bytes);
    return true;
}

bool ToString(const std::string &text, ZVStringRef &r_string)
{
    return ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()), uint32_t(text.size()),
                                   kZVStringEncodingUTF8, false, r_string);
}

bool FileExists(const std::string &path)
{
    ZVStringRef string = nullptr;
    // A path that cannot be made into a string counts as a file that is not there.
    if (!ToString(path, string))
        return false;
    bool exists = ZVSystemPathTest(string, true);
    ZVValueRelease(string);
    return exists;
}

bool StartsWithCaseless(const std::string &text, const char *prefix)
{
    // A text shorter than the prefix differs at its terminating zero, so it does not match.
    return strncasecmp(text.c_str(), prefix, strlen(prefix)) == 0;
}
} // namespace

bool ZVImageDensityForSuffix(const std::string &suffix, float &r_density)
{
    for (const DensitySuffixes &entry : kDensitySuffixes)
        for (const char *candidate : entry.suffixes)
            if (candidate != nullptr && suffix == candidate)
            {
                r_density = entry.density;
                return true;
            }
    return false;
}

bool ZVImageSplitDensityPath(const std::string &path, std::string &r_base, std::string &r_extension,
                             bool &r_has_density, float &r_density)
{
    if (path.empty())
        return false;
    size_t slash = path.rfind('/');
    size_t name = slash == std::string::npos ? 0 : slash + 1;
    // The search starts at the name part, so a dot in a directory's name does not begin the
    // extension.
    size_t dot = path.find('.', name);
    size_t stem_end = dot == std::string::npos ? path.size() : dot;
    r_extension = path.substr(stem_end);
    // Looks backwards from the end of the stem, so an '@' in the extension is passed over and the
    // last one in the stem counts. One found in a directory's name, as in "img@2x/icon.png", is
    // refused by the test against name below.
    size_t at = path.rfind('@', stem_end == 0 ? 0 : stem_end - 1);
    float density = 1.0f;
    if (at != std::string::npos && at >= name && at < stem_end &&
        ZVImageDensityForSuffix(path.substr(at, stem_end - at), density))
    {
        r_base = path.substr(0, at);
        r_has_density = true;
        r_density = density;
        return true;
    }
    r_base = path.substr(0, stem_end);
    r_has_density = false;
    r_density = 1.0f;
    return true;
}

// True with no representation means that no such file exists; false means that a string or the
// representation could not be made.
bool ZVImageRepFindAtDensity(const std::string &base, const std::string &extension, float density,
                             ZVImageRep *&r_rep)
{
    r_rep = nullptr;
    const DensitySuffixes *entry = EntryFor(density);
    if (entry == nullptr)
        return true;
    ZVStringRef key = nullptr;
    if (!ToString(base + entry->suffixes[0] + extension, key))
        return false;
    r_rep = ZVImageRepFindWithKey(key);
    bool ok = true;
    for (const char *suffix : entry->suffixes)
    {
        // Also ends the loop at once when the cache already had the variant, before any file is
        // looked for.
        if (r_rep != nullptr || suffix == nullptr)
            break;
        std::string candidate = base + suffix + extension;
        if (!FileExists(candidate))
            continue;
        ZVStringRef path = nullptr;
        ok = ToString(candidate, path) && ZVImageRepCreateFile(path, key, r_rep);
        ZVValueRelease(path);
        // The first file that exists decides: if it cannot be made into a representation, the
        // other suffix is not tried.
        break;
    }
    ZVValueRelease(key);
    return ok;
}

bool ZVImageRepFindForPath(ZVStringRef path_string, ZVImageRep *&r_rep)
{
    r_rep = nullptr;
    std::string path, base, extension;
    bool has_density = false;
    float density = 1.0f;
    if (!ToText(path_string, path) || !ZVImageSplitDensityPath(path, base, extension, has_density, density))
        return false;
    // A name that states its density gets that one variant, not a set.
    if (has_density)
        return ZVImageRepFindAtDensity(base, extension, density, r_rep);
    // Sets are cached under the path as given. The 1.0 variant is cached with "@medium" in its
    // key, so it does not take the place of the set for "icon.png".
    if ((r_rep = ZVImageRepFindWithKey(path_string)) != nullptr)
        return true;
    // Both arrays have a place for each row of the table, and a row adds at most one variant, so
    // the loop below cannot overrun them.
    ZVDensityImageRep *set = new (std::nothrow) ZVDensityImageRep();
    if (set == nullptr || !ZVMemoryNewArray(uint32_t(std::size(kDensitySuffixes)), set->variants) ||
        !ZVMemoryNewArray(uint32_t(std::size(kDensitySuffixes)), set->densities))
    {
        delete set;
        return false;
    }
    for (const DensitySuffixes &entry : kDensitySuffixes)
    {
        ZVImageRep *variant = nullptr;
        if (!ZVImageRepFindAtDensity(base, extension, entry.density, variant))
        {
            // The destructor releases the variants gathered so far, which is why count grows only
            // after a variant is stored.
            delete set;
            return false;
        }
        if (variant != nullptr)
        {
            set->variants[set->count] = variant;
            set->densities[set->count++] = entry.density;
        }
    }
    if (set->count == 0)
    {
        delete set;
        // Nothing is cached for a path without files, so the next request looks for them again.
        return true;
    }
    set->key = ZVValueRetain(path_string);
    ZVImageRepListMoveToHead(set);
    r_rep = set;
    return true;
}

bool ZVImageRepFindForName(ZVStringRef name_string, ZVStack *stack, ZVImageRep *&r_rep)
{
    r_rep = nullptr;
    std::string name;
    if (!ToText(name_string, name))
        return false;
    // One prefix at most is removed, and before the URL test, so a URL behind "file:" is refused
    // too.
    for (const char *prefix : {"file:", "binfile:"})
        if (StartsWithCaseless(name, prefix))
        {
            name.erase(0, strlen(prefix));
            break;
        }
    for (const char *scheme : {"http://", "https://", "ftp://"})
        if (StartsWithCaseless(name, scheme))
            return false;
    ZVStringRef path = nullptr;
    if (!ToString(name, path))
        return false;
    bool ok;
    if (!name.empty() && (name[0] == '/' || name[0] == ':'))
        ok = ZVImageRepFindForPath(path, r_rep);
    else
    {
        ZVStringRef resolved = nullptr;
        // A relative name is tried against the stack first, and then as the system resolves it.
        ok = stack != nullptr && ZVStackResolveRelativePath(stack, path, resolved);
        if (ok)
            ok = ZVImageRepFindForPath(resolved, r_rep);
        ZVValueRelease(resolved);
        // The second attempt is for a file that was not found or for a missing stack; an error
        // during the first attempt ends the search.
        if (r_rep == nullptr && (stack == nullptr || ok))
        {
            // The earlier reference is already released; without the reset, a failed resolve could
            // lead to its being released twice.
            resolved = nullptr;
            ok = ZVSystemResolvePath(path, resolved) && ZVImageRepFindForPath(resolved, r_rep);
            ZVValueRelease(resolved);
        }
    }
    ZVValueRelease(path);
    // Unlike ZVImageRepFindForPath, this reports a picture that was not found as false.
    return ok && r_rep != nullptr;
}

// ---- The set ----

ZVDensityImageRep::~ZVDensityImageRep()
{
    // The array is missing when the set is deleted after a failed allocation.
    for (uint32_t i = 0; variants != nullptr && i < count; i++)
        ZVImageRepRelease(variants[i]);
    ZVMemoryDeleteArray(variants);
    ZVMemoryDeleteArray(densities);
    ZVValueRelease(key);
}

uint32_t ZVDensityImageRep::ChooseVariant(float scale)
{
    // The smallest density at least the scale, or the largest when none is.
    uint32_t chosen = 0;
    // With densities 1, 2 and 4, a scale of 1.5 moves from 1 to 2 and stays there, as 4 is larger
    // than needed; a scale of 5 ends at 4. The result does not depend on the order of the
    // densities.
    for (uint32_t i = 1; i < count; i++)
    {
        float a = densities[chosen], d = densities[i];
        if ((scale > a && a < d) || (scale < a && a > d && scale <= d))
            chosen = i;
    }
    return chosen;
}

uint32_t ZVDensityImageRep::GetCompression() { return variants[ChooseVariant(1.0f)]->GetCompression(); }
uint32_t ZVDensityImageRep::GetFrameCount() { return variants[ChooseVariant(1.0f)]->GetFrameCount(); }

bool ZVDensityImageRep::GetGeometry(uint32_t &r_width, uint32_t &r_height)
{
    // Without a 1.0 variant the choice falls on another: a lone "@2x" file of 201 by 100 pixels
    // gives 100 by 50, the fraction being cut off.
    uint32_t i = ChooseVariant(1.0f), w, h;
    if (!variants[i]->GetGeometry(w, h))
        return false;
    r_width = uint32_t(float(w) / densities[i]);
    r_height = uint32_t(float(h) / densities[i]);
    return true;
}

bool ZVDensityImageRep::LockDrawableFrame(uint32_t index, float scale, ZVImageDrawableFrame &r_frame)
{
    uint32_t natural_w, natural_h;
    ZVImageRep *variant = variants[ChooseVariant(scale)];
    // The size is checked before the variant is locked, so a failure leaves nothing to unlock, and
    // a zero side cannot reach the divisions below.
    if (!GetGeometry(natural_w, natural_h) || natural_w == 0 || natural_h == 0 ||
        !variant->LockDrawableFrame(index, scale, r_frame))
        return false;
    // Measured from the real pixels, not taken from the table: a 201 pixel wide variant of a 100
    // wide picture gets 2.01.
    r_frame.x_scale = float(ZVGfxImageGetWidth(r_frame.image)) / float(natural_w);
    r_frame.y_scale = float(ZVGfxImageGetHeight(r_frame.image)) / float(natural_h);
    return true;
}

void ZVDensityImageRep::UnlockDrawableFrame(uint32_t index, ZVImageDrawableFrame &frame)
{
    ZVGfxImageRelease(frame.image);
    frame.image = nullptr;
}

bool ZVDensityImageRep::LockBitmapFrame(uint32_t index, float scale, ZVImageFrame *&r_frame)
{
    uint32_t natural_w, natural_h;
    // One bitmap frame is lent at a time; a second lock fails until the first is undone.
    if (locked || !GetGeometry(natural_w, natural_h) || natural_w == 0 || natural_h == 0)
        return false;
    uint32_t chosen = ChooseVariant(scale);
    if (!variants[chosen]->LockBitmapFrame(index, scale, r_frame))
        return false;
    r_frame->x_scale = float(r_frame->bitmap->width) / float(natural_w);
    r_frame->y_scale = float(r_frame->bitmap->height) / float(natural_h);
    locked = true;
    // Unlocking is not told the scale, so the variant that lent the frame is remembered here.
    locked_index = chosen;
    return true;
}

void ZVDensityImageRep::UnlockBitmapFrame(uint32_t index, ZVImageFrame *frame)
{
    if (!locked)
        return;
    locked = false;
    variants[locked_index]->UnlockBitmapFrame(index, frame);
}
