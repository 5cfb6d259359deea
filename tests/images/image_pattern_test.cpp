// Images as fill patterns: the cache shares one pattern per image among the objects that fill
// with it, a pattern's tile size and density, the pre-transformed copy of a turned pattern, and
// a fill through the screen context set from a script's pattern property.
#include <gtest/gtest.h>

#include "graphics/drawing_context.h"
#include "graphics/gfx_support.h"
#include "graphics/screen_context.h"
#include "images/image_fixture.h"
#include "images/image_pattern.h"

using namespace imagetest;

namespace
{
class ImagePatternTest : public ImageControlTest
{
protected:
    void TearDown() override
    {
        ZVPatternCacheEmpty();
        ImageControlTest::TearDown();
    }
};

TEST_F(ImagePatternTest, TheCacheSharesOnePatternPerImage)
{
    ZVImage *image = PlaceImage("tile", {0, 0, 2, 2});
    Hold(image, 2, 2, {0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF});
    ZVImage *other = PlaceImage("other", {0, 0, 3, 3});
    ZVPatternRef first = ZVThePatternCache.Get().Acquire(image->id, card);
    ZVPatternRef second = ZVThePatternCache.Get().Acquire(image->id, other);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(ZVPatternCacheGetEntryCount(), 1u);
    EXPECT_EQ(ZVThePatternCache.Get().Acquire(999999, card), nullptr);
    // A pattern no entry holds is left alone.
    ZVImagePattern *loose = nullptr;
    ASSERT_TRUE(ZVImagePatternCreateWithRep(image->rep, ZVGfxTransformMakeIdentity(), 0, loose));
    ZVPatternRef held = loose;
    ZVPatternCacheRelease(held);
    EXPECT_EQ(held, loose);
    ZVImagePatternRelease(loose);
    ZVPatternCacheRelease(first);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(ZVPatternCacheGetEntryCount(), 1u);
    ZVPatternCacheRelease(second);
    EXPECT_EQ(ZVPatternCacheGetEntryCount(), 0u);
}

TEST_F(ImagePatternTest, TileSizesRoundUpAndEmptyImagesAreClear)
{
    ZVImage *image = PlaceImage("ten", {0, 0, 10, 10});
    Hold(image, 10, 10, Pattern(10, 10, 3, 0));
    const struct { float scale; uint32_t side; } cases[] = {{1.0f, 10}, {1.5f, 15}, {1.55f, 16}};
    for (const auto &c : cases)
    {
        ZVImagePattern *pattern = nullptr;
        ASSERT_TRUE(ZVImagePatternCreateWithRep(image->rep, ZVGfxTransformMakeScale(c.scale, c.scale), 0, pattern));
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(ZVImagePatternGetSize(pattern, w, h));
        EXPECT_EQ(w, c.side) << c.scale;
        EXPECT_EQ(h, c.side) << c.scale;
        EXPECT_FALSE(ZVImagePatternIsOpaque(pattern));
        ZVImagePatternRelease(pattern);
    }
    // No picture: a transparent tile of the image's size.
    ZVImage *blank = PlaceImage("blank", {0, 0, 7, 3});
    ZVImagePattern *pattern = nullptr;
    ASSERT_TRUE(ZVImageMakePattern(blank, pattern));
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(ZVImagePatternGetSize(pattern, w, h));
    EXPECT_EQ(w, 7u);
    EXPECT_EQ(h, 3u);
    ZVGfxImage *tile = nullptr;
    ZVGfxAffineTransform t;
    ASSERT_TRUE(ZVImagePatternLockForDrawing(pattern, ZVGfxTransformMakeIdentity(), tile, t));
    uint32_t pixel = 1;
    ZVGfxImageGetPixel(tile, 3, 1, pixel);
    EXPECT_EQ(pixel, 0u);
    ZVImagePatternUnlock(pattern, tile);
    ZVImagePatternRelease(pattern);
}

TEST_F(ImagePatternTest, ATurnedPatternIsTransformedOnceADensity)
{
    ZVImage *image = PlaceImage("turned", {0, 0, 4, 2});
    Hold(image, 4, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF00FFFF, 0xFFFF00FF, 0xFFFFFF00});
    ZVImagePattern *pattern = nullptr;
    // A quarter turn that keeps the tile at the origin.
    ASSERT_TRUE(ZVImagePatternCreateWithRep(image->rep, {0, 1, -1, 0, 2, 0}, 0, pattern));
    for (int pass = 0; pass < 2; pass++)
    {
        ZVGfxImage *tile = nullptr;
        ZVGfxAffineTransform t;
        ASSERT_TRUE(ZVImagePatternLockForDrawing(pattern, ZVGfxTransformMakeScale(2, 2), tile, t));
        // The copy is the turned picture: 2 wide, 4 high, drawn without a further turn.
        EXPECT_EQ(ZVGfxImageGetWidth(tile), 2u);
        EXPECT_EQ(ZVGfxImageGetHeight(tile), 4u);
        EXPECT_EQ(t.b, 0.0f);
        EXPECT_EQ(t.c, 0.0f);
        uint32_t pixel = 0;
        ZVGfxImageGetPixel(tile, 1, 0, pixel);
        EXPECT_EQ(pixel, 0xFFFF0000u); // the top left pixel turns to the top right
        ZVImagePatternUnlock(pattern, tile);
    }
    EXPECT_EQ(pattern->cached_builds, 1u);
    ZVImagePatternRelease(pattern);
}

TEST_F(ImagePatternTest, APatternPropertyFillsWithTheImage)
{
    ZVImage *image = PlaceImage("tile", {0, 0, 2, 2});
    Hold(image, 2, 2, {0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF});
    ZVImage *target = PlaceImage("filled", {0, 0, 8, 8});
    ASSERT_EQ(Run("set the backpattern of image \"filled\" to the id of image \"tile\"\n"
                  "put the backpattern of image \"filled\" is the id of image \"tile\""),
              "true");
    target->open();
    EXPECT_EQ(ZVPatternCacheGetEntryCount(), 1u);
    ZVImagePattern *held = nullptr;
    for (uint32_t i = 0; i < target->patterncount; i++)
        if (target->patterns[i].pattern != nullptr)
            held = target->patterns[i].pattern;
    ASSERT_NE(held, nullptr);
    {
        TestContext raster(6, 2);
        ZVGraphicsContext context(raster.context);
        context.SetInk(kZVInkSrcCopy);
        context.SetOpacity(255);
        context.SetFillStyle(kZVFillStylePattern, held, 1, 0);
        context.FillRect({0, 0, 6, 2}, false);
        // The red texel from x = 1, every two pixels; the drawing context holds the pattern.
        EXPECT_EQ(raster.Pixel(1, 0), 0xFFFF0000u);
        EXPECT_EQ(raster.Pixel(3, 0), 0xFFFF0000u);
        EXPECT_EQ(raster.Pixel(2, 0), 0xFF0000FFu);
        EXPECT_EQ(raster.Pixel(1, 1), 0xFF0000FFu);
        EXPECT_EQ(held->references.load(), 2);
    }
    EXPECT_EQ(held->references.load(), 1);
    target->close();
    EXPECT_EQ(ZVPatternCacheGetEntryCount(), 0u);
}
} // namespace

namespace
{
// An object that counts what the images it shows tell it.
class Watcher : public ZVImage
{
public:
    int changes = 0, deletions = 0;
    bool imagechanged(ZVObject *, bool deleted) override
    {
        (deleted ? deletions : changes)++;
        return true;
    }
};

TEST_F(ImagePatternTest, UsersHearOfChangesUntilTheImageGoes)
{
    ZVImage *image = new ZVImage();
    Watcher watcher, gone_watcher;
    ZVImageAddUser(image, &watcher);
    ZVImageAddUser(image, &watcher); // moved to the front, not added twice
    ZVImageAddUser(image, &gone_watcher);
    Hold(image, 2, 2, Pattern(2, 2, 2, 0));
    EXPECT_EQ(watcher.changes, 1);
    EXPECT_EQ(gone_watcher.changes, 1);
    ZVImageRep *none = nullptr;
    ZVImageSetRep(image, none);
    EXPECT_EQ(watcher.changes, 2);
    ZVObjectDelete(image);
    EXPECT_EQ(watcher.deletions, 1);
    EXPECT_EQ(gone_watcher.deletions, 1);
}
} // namespace
