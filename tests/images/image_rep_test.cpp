// Image representations: frames lent from encoded bytes, files and the image's own record, the
// shared cache under its limit, sharing by key, and resampled views.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "graphics/gfx/gfx.h"
#include "system/secure_mode.h"
#include "system/system.h"
#include "graphics/image_bitmap.h"
#include "images/image_record.h"
#include "images/image_rep.h"
#include "images/image_test_support.h"
#include "images/image_transform.h"

namespace
{
class ImageRepTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        if (ZVSystemObject == nullptr) // made once: the system object lives for the process
            ASSERT_TRUE(ZVSystemInitialize());
        ZVImageRepCacheStart();
    }
    void TearDown() override
    {
        ZVFoundationFinalize();
    }
};

// A w x h PNG of a gradient with one transparent corner.
std::string MakePNG(uint32_t w, uint32_t h, std::vector<uint32_t> *r_pixels = nullptr)
{
    std::vector<uint32_t> pixels(w * h);
    for (uint32_t i = 0; i < w * h; i++)
        pixels[i] = i == 0 ? 0 : ZVPixelCompose(255, uint8_t(i * 5), uint8_t(i / w * 20), 0x40);
    ZVImageBitmap *bitmap = MakeBitmap(w, h, pixels);
    ZVDataRef data = nullptr;
    EXPECT_TRUE(ZVImageBitmapEncodePNG(bitmap, data));
    std::string bytes(reinterpret_cast<const char *>(ZVDataGetBytePointer(data)), ZVDataGetByteCount(data));
    ZVValueRelease(data);
    ZVImageBitmapFree(bitmap);
    if (r_pixels != nullptr)
        *r_pixels = pixels;
    return bytes;
}

std::vector<uint32_t> DrawablePixels(ZVImageRep *rep, uint32_t index)
{
    ZVImageDrawableFrame frame = {};
    std::vector<uint32_t> out;
    if (!rep->LockDrawableFrame(index, 1.0f, frame))
        return out;
    for (uint32_t y = 0; y < ZVGfxImageGetHeight(frame.image); y++)
        for (uint32_t x = 0; x < ZVGfxImageGetWidth(frame.image); x++)
        {
            uint32_t value = 0;
            ZVGfxImageGetPixel(frame.image, x, y, value);
            out.push_back(value);
        }
    rep->UnlockDrawableFrame(index, frame);
    return out;
}

TEST_F(ImageRepTest, EncodedBytesLendFramesAndCacheThem)
{
    std::vector<uint32_t> pixels;
    std::string png = MakePNG(6, 4, &pixels);
    ZVImageRep *rep = nullptr;
    ASSERT_TRUE(ZVImageRepCreateEncoded(png.data(), uint32_t(png.size()), rep));
    EXPECT_EQ(rep->GetKind(), kZVImageRepKindEncoded);
    EXPECT_EQ(rep->GetCompression(), kZVImageCompressionPNG);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(rep->GetGeometry(w, h));
    EXPECT_EQ(w, 6u);
    EXPECT_EQ(h, 4u);
    EXPECT_EQ(rep->GetFrameCount(), 1u);
    // Drawable frames are premultiplied; the transparent corner and an opaque pixel compare.
    std::vector<uint32_t> drawn = DrawablePixels(rep, 0);
    ASSERT_EQ(drawn.size(), 24u);
    EXPECT_EQ(drawn[0] >> 24, 0u);
    EXPECT_EQ(drawn[7], pixels[7]);
    EXPECT_EQ(ZVImageRepCacheGetUsage(), 6u * 4 * 4 + 36);
    // Bitmap frames are straight pixels.
    ZVImageFrame *frame = nullptr;
    ASSERT_TRUE(rep->LockBitmapFrame(0, 1.0f, frame));
    std::vector<uint32_t> straight = PixelsOf(frame->bitmap);
    EXPECT_EQ(straight[0] >> 24, 0u);
    EXPECT_EQ(std::vector<uint32_t>(straight.begin() + 1, straight.end()),
              std::vector<uint32_t>(pixels.begin() + 1, pixels.end()));
    rep->UnlockBitmapFrame(0, frame);
    ZVImageFrame *beyond = nullptr;
    EXPECT_FALSE(rep->LockBitmapFrame(3, 1.0f, beyond));
    ZVImageDrawableFrame none = {};
    EXPECT_FALSE(rep->LockDrawableFrame(3, 1.0f, none));
    ZVImageRepRelease(rep);
    EXPECT_EQ(ZVImageRepCacheGetUsage(), 0u);

    // Bytes that are no image: no size, no frames, no locks.
    const char junk[] = "certainly not an image";
    ASSERT_TRUE(ZVImageRepCreateEncoded(junk, sizeof(junk), rep));
    ASSERT_TRUE(rep->GetGeometry(w, h));
    EXPECT_EQ(w + h, 0u);
    EXPECT_EQ(rep->GetFrameCount(), 0u);
    EXPECT_FALSE(rep->LockDrawableFrame(0, 1.0f, none));
    EXPECT_FALSE(rep->LockBitmapFrame(0, 1.0f, beyond));
    ZVImageRepRelease(rep);
}

TEST_F(ImageRepTest, CacheLimitFlushesTheLeastRecent)
{
    std::string png = MakePNG(8, 8);
    ZVImageRep *reps[3];
    for (ZVImageRep *&rep : reps)
    {
        ASSERT_TRUE(ZVImageRepCreateEncoded(png.data(), uint32_t(png.size()), rep));
        ASSERT_EQ(DrawablePixels(rep, 0).size(), 64u);
    }
    const uint32_t one = 8 * 8 * 4 + 36;
    EXPECT_EQ(ZVImageRepCacheGetUsage(), 3 * one);
    // Room for two: the first cached is flushed when the fourth draws... here, the third again.
    ZVImageRepCacheSetLimit(2 * one);
    ZVImageRepCacheTrim();
    EXPECT_EQ(ZVImageRepCacheGetUsage(), 2 * one);
    EXPECT_EQ(static_cast<ZVCachedImageRep *>(reps[0])->drawable_frames, nullptr);
    EXPECT_NE(static_cast<ZVCachedImageRep *>(reps[2])->drawable_frames, nullptr);
    // A flushed member decodes again and becomes the most recent; the least recent goes.
    ASSERT_EQ(DrawablePixels(reps[0], 0).size(), 64u);
    EXPECT_EQ(static_cast<ZVCachedImageRep *>(reps[1])->drawable_frames, nullptr);
    // Limit 0: every member but the one caching is flushed.
    ZVImageRepCacheSetLimit(0);
    ASSERT_EQ(DrawablePixels(reps[1], 0).size(), 64u);
    EXPECT_EQ(ZVImageRepCacheGetUsage(), one);
    for (ZVImageRep *rep : reps)
        ZVImageRepRelease(rep);
    EXPECT_EQ(ZVImageRepCacheGetUsage(), 0u);
}

TEST_F(ImageRepTest, FilesAreSharedByNameAndHonourSecureMode)
{
    char folder[] = "/tmp/zv_rep_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string path = std::string(folder) + "/photo.png";
    WriteFile(path, MakePNG(5, 3));
    ZVStringRef name = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString(path.c_str(), name));
    ZVImageRep *first = nullptr, *second = nullptr;
    ASSERT_TRUE(ZVImageRepFindOrCreateFile(name, first));
    ASSERT_TRUE(ZVImageRepFindOrCreateFile(name, second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetKind(), kZVImageRepKindFile);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(first->GetGeometry(w, h));
    EXPECT_EQ(w, 5u);
    EXPECT_EQ(DrawablePixels(first, 0).size(), 15u);
    ZVImageRepRelease(second);
    ZVImageRepRelease(first);

    // Without disk access the file is not read; a URL is never fetched.
    uint32_t saved = ZVSecureModeFlags;
    ZVSecureModeFlags |= kZVSecureModeDisk;
    ZVImageRep *locked_out = nullptr;
    ASSERT_TRUE(ZVImageRepCreateFile(name, name, locked_out));
    EXPECT_FALSE(ZVSecureModeCanAccessDisk());
    EXPECT_TRUE(DrawablePixels(locked_out, 0).empty());
    ZVSecureModeFlags = saved;
    ZVImageRepRelease(locked_out);
    ZVStringRef url = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("http://127.0.0.1:9/photo.png", url));
    ZVImageRep *remote = nullptr;
    ASSERT_TRUE(ZVImageRepCreateFile(url, url, remote));
    EXPECT_TRUE(DrawablePixels(remote, 0).empty());
    ZVImageRepRelease(remote);
    ZVValueRelease(url);
    ZVValueRelease(name);
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}

TEST_F(ImageRepTest, RecordAndResampledViews)
{
    std::vector<uint32_t> pixels(12);
    for (uint32_t i = 0; i < 12; i++)
        pixels[i] = 0xFF000000 | (i % 3) * 0x400000 | (i / 3) * 0x40;
    ZVImageBitmap *bitmap = MakeBitmap(3, 4, pixels);
    ZVImageData *data = nullptr;
    ASSERT_TRUE(ZVImageDataFromBitmap(bitmap, data));
    ZVImageRep *record = nullptr;
    ASSERT_TRUE(ZVImageRepCreateCompressed(data, record));
    ZVImageDataFree(data);
    EXPECT_EQ(record->GetKind(), kZVImageRepKindCompressed);
    EXPECT_EQ(record->GetFrameCount(), 1u);
    EXPECT_EQ(DrawablePixels(record, 0), pixels);

    // A view at the same size flipped both ways is the picture turned half round.
    ZVImageRep *view = nullptr;
    ASSERT_TRUE(ZVImageRepCreateResampled(3, 4, true, true, record, view));
    std::vector<uint32_t> turned(pixels.rbegin(), pixels.rend());
    EXPECT_EQ(DrawablePixels(view, 0), turned);
    ZVImageRepRelease(view);
    // Twice the size: every pixel's neighbourhood keeps its colour at the corners.
    ASSERT_TRUE(ZVImageRepCreateResampled(6, 8, false, false, record, view));
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(view->GetGeometry(w, h));
    EXPECT_EQ(w * h, 48u);
    std::vector<uint32_t> big = DrawablePixels(view, 0);
    ASSERT_EQ(big.size(), 48u);
    EXPECT_EQ(big[0], pixels[0]);
    ZVImageRepRelease(view);
    ZVImageRepRelease(record);
    ZVImageBitmapFree(bitmap);
}
} // namespace
