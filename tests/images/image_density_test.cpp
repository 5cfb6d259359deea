// Density variants of image files: names split into base, suffix and extension, sets of the
// variants found beside a file drawing from the one that suits the scale, and the search for a
// name (prefixes, URLs refused, shared representations).
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "graphics/gfx/gfx.h"
#include "system/system.h"
#include "graphics/image_bitmap.h"
#include "images/image_density.h"
#include "images/image_rep.h"
#include "images/image_test_support.h"
#include "images/image_transform.h"

namespace
{
// Each test works in a temporary directory of its own, so the variants found beside a file are
// just the ones that test wrote. WritePNG and Path both take a bare file name and put the
// directory in front of it.
class ImageDensityTest : public ::testing::Test
{
protected:
    std::string folder;
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        if (ZVSystemObject == nullptr) // made once: the system object lives for the process
            ASSERT_TRUE(ZVSystemInitialize());
        ZVImageRepCacheStart();
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // array, not a pointer to a literal.
        char name[] = "/tmp/zv_density_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override
    {
        // The directory goes with everything in it, so tests need not delete the files they write.
        std::system(("rm -rf '" + folder + "'").c_str());
        ZVFoundationFinalize();
    }
    // Every pixel has the same opaque colour, so only the size tells one file from another. A
    // failed ASSERT leaves just this helper; the calling test runs on.
    void WritePNG(const std::string &name, uint32_t w, uint32_t h)
    {
        ZVImageBitmap *bitmap = MakeBitmap(w, h, std::vector<uint32_t>(w * h, 0xFF102030));
        ZVDataRef data = nullptr;
        ASSERT_TRUE(ZVImageBitmapEncodePNG(bitmap, data));
        // PNG data contains zero bytes, so the string is built from a pointer and a count; a C
        // string would stop at the first zero.
        WriteFile(folder + "/" + name,
                  std::string(reinterpret_cast<const char *>(ZVDataGetBytePointer(data)), ZVDataGetByteCount(data)));
        ZVValueRelease(data);
        ZVImageBitmapFree(bitmap);
    }
    // The caller owns the returned string and gives it back with ZVValueRelease. ASSERT needs a
    // void function, hence EXPECT here.
    ZVStringRef Path(const std::string &name)
    {
        ZVStringRef path = nullptr;
        EXPECT_TRUE(ZVStringCreateWithCString((folder + "/" + name).c_str(), path));
        return path;
    }
};

TEST_F(ImageDensityTest, NamesSplitIntoBaseSuffixAndExtension)
{
    struct Case { const char *path, *base, *extension; bool has; float density; };
    const Case cases[] = {
        {"photo.png", "photo", ".png", false, 1.0f},
        {"dir/photo@2x.png", "dir/photo", ".png", true, 2.0f},
        {"photo@2X.png", "photo@2X", ".png", false, 1.0f},       // suffixes compare exactly
        {"x@medium.jpg", "x", ".jpg", true, 1.0f},
        {"d/a.b@2x.png", "d/a", ".b@2x.png", false, 1.0f},       // the extension starts at the first dot
        {"/a.b/c@ultra-low", "/a.b/c", "", true, 0.25f},
        {"/a@2x/photo.gif", "/a@2x/photo", ".gif", false, 1.0f}, // only the name part counts
    };
    for (const Case &c : cases)
    {
        std::string base, extension;
        bool has = false;
        // No case expects density 0, so a split that reports success without setting the density
        // fails the comparison below.
        float density = 0;
        ASSERT_TRUE(ZVImageSplitDensityPath(c.path, base, extension, has, density)) << c.path;
        EXPECT_EQ(base, c.base) << c.path;
        EXPECT_EQ(extension, c.extension) << c.path;
        EXPECT_EQ(has, c.has) << c.path;
        EXPECT_EQ(density, c.density) << c.path;
    }
    std::string base, extension;
    bool has;
    float density;
    EXPECT_FALSE(ZVImageSplitDensityPath("", base, extension, has, density));
}

TEST_F(ImageDensityTest, SetDrawsFromTheVariantForTheScale)
{
    WritePNG("photo.png", 10, 6);
    WritePNG("photo@2x.png", 20, 12);
    ZVStringRef path = Path("photo.png");
    ZVImageRep *rep = nullptr;
    ASSERT_TRUE(ZVImageRepFindForPath(path, rep));
    ASSERT_NE(rep, nullptr);
    ZVDensityImageRep *set = static_cast<ZVDensityImageRep *>(rep);
    ASSERT_EQ(set->count, 2u);
    EXPECT_EQ(set->densities[0], 1.0f);
    EXPECT_EQ(set->densities[1], 2.0f);
    uint32_t w = 0, h = 0;
    // The set reports the size of its 1.0 variant, 10 x 6, although it also holds a 20 x 12 file.
    ASSERT_TRUE(rep->GetGeometry(w, h));
    EXPECT_EQ(w, 10u);
    EXPECT_EQ(h, 6u);
    struct Case { float scale; uint32_t width; float frame_scale; };
    // Scale 1.5 lies between the densities and takes the larger, 2.0. Scales outside the range
    // take the nearest end: 0.5 draws from 1.0 and 3.0 from 2.0. The frame reports the density of
    // the variant used, not the scale asked for.
    const Case cases[] = {{1.0f, 10, 1.0f}, {1.5f, 20, 2.0f}, {0.5f, 10, 1.0f}, {3.0f, 20, 2.0f}};
    for (const Case &c : cases)
    {
        ZVImageDrawableFrame frame = {};
        ASSERT_TRUE(rep->LockDrawableFrame(0, c.scale, frame)) << c.scale;
        EXPECT_EQ(ZVGfxImageGetWidth(frame.image), c.width) << c.scale;
        EXPECT_EQ(frame.x_scale, c.frame_scale) << c.scale;
        rep->UnlockDrawableFrame(0, frame);
    }
    // The same path finds the same set.
    ZVImageRep *again = nullptr;
    // Each successful find hands out a reference of its own, so both again and rep are released
    // although they are the same object.
    ASSERT_TRUE(ZVImageRepFindForPath(path, again));
    EXPECT_EQ(again, rep);
    ZVImageRepRelease(again);
    ZVImageRepRelease(rep);
    ZVValueRelease(path);

    // A name with the suffix searches that density only; the key is the first suffix's name.
    ZVStringRef doubled = Path("photo@2x.png");
    ASSERT_TRUE(ZVImageRepFindForPath(doubled, rep));
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->GetKind(), kZVImageRepKindFile);
    ZVListedImageRep *listed = static_cast<ZVListedImageRep *>(rep);
    std::string key(reinterpret_cast<const char *>(ZVStringGetNativeCharPointer(listed->GetKey())),
                    ZVStringGetLength(listed->GetKey()));
    EXPECT_EQ(key, folder + "/photo@extra-high.png");
    ZVImageRepRelease(rep);
    ZVValueRelease(doubled);
    // No file: success without a representation.
    ZVStringRef missing = Path("none.png");
    // rep still holds the pointer released above, so the null check below also shows that the call
    // clears it when nothing is found.
    ASSERT_TRUE(ZVImageRepFindForPath(missing, rep));
    EXPECT_EQ(rep, nullptr);
    ZVValueRelease(missing);
}

TEST_F(ImageDensityTest, NamesStripPrefixesAndRefuseURLs)
{
    WritePNG("logo.png", 4, 4);
    struct Case { std::string name; bool found; };
    // The first three names reach the one file written, two of them through a prefix. The fourth
    // is a plain path without a file, and the last three are URLs, one with its scheme in
    // capitals.
    const Case cases[] = {
        {folder + "/logo.png", true},
        {"file:" + folder + "/logo.png", true},
        {"BinFile:" + folder + "/logo.png", true},
        {folder + "/other.png", false},
        {"http://127.0.0.1:9/logo.png", false},
        {"HTTPS://example.invalid/logo.png", false},
        {"ftp://example.invalid/logo.png", false},
    };
    // This extra reference keeps the shared representation alive between rounds. Without it, the
    // release at the end of a round could free the object, and a new one at the same address would
    // pass for shared.
    ZVImageRep *first = nullptr;
    for (const Case &c : cases)
    {
        ZVStringRef name = nullptr;
        ASSERT_TRUE(ZVStringCreateWithCString(c.name.c_str(), name));
        ZVImageRep *rep = nullptr;
        // Unlike ZVImageRepFindForPath, which succeeds with a null result for a missing file, the
        // search by name returns false when it finds nothing.
        EXPECT_EQ(ZVImageRepFindForName(name, nullptr, rep), c.found) << c.name;
        EXPECT_EQ(rep != nullptr, c.found) << c.name;
        // Every name of the one file shares one representation.
        if (rep != nullptr && first == nullptr)
            first = ZVImageRepRetain(rep);
        else if (rep != nullptr)
            EXPECT_EQ(rep, first) << c.name;
        ZVImageRepRelease(rep);
        ZVValueRelease(name);
    }
    ZVImageRepRelease(first);
}
} // namespace
