// The JPEG, GIF, BMP, netpbm, XBM, XPM and X window dump codecs. codec_reference.py has
// ImageMagick's convert (and PIL, where convert cannot) write files of each format, with the
// pixels PIL reads from each frame; the engine must decode the same pixels. Files the engine
// writes are read back by PIL.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "host/engine.h"
#include "host/stream.h"
#include "images/image_bitmap.h"
#include "images/gif_codec.h"
#include "images/image_decoder.h"
#include "images/image_test_support.h"
#include "images/jpeg_codec.h"

namespace
{
const char *const kPython = "/usr/bin/python3";

class CodecTest : public ::testing::Test
{
protected:
    std::string folder;        // this test's own files
    static std::string made;   // the fixtures, made once for all tests

    static void TearDownTestSuite()
    {
        if (!made.empty())
            std::system(("rm -rf '" + made + "'").c_str());
        made.clear();
    }

    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        char name[] = "/tmp/zv_codecs_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override
    {
        std::system(("rm -rf '" + folder + "'").c_str());
        ZVFoundationFinalize();
    }

    static int Reference(const char *command, const std::string &where)
    {
        return std::system((std::string(kPython) + " '" ZV_TEST_SOURCE_DIR "/tests/images/codec_reference.py' " +
                            command + " '" + where + "'").c_str());
    }
    int Reference(const char *command) { return Reference(command, folder); }

    // Makes the fixtures on first use; false when that failed.
    static bool Make()
    {
        if (!made.empty())
            return true;
        char name[] = "/tmp/zv_codec_fixtures_XXXXXX";
        if (mkdtemp(name) == nullptr)
            return false;
        made = name;
        return Reference("make", made) == 0;
    }

    // The fixtures: every file but the references.
    std::vector<std::string> Fixtures()
    {
        std::vector<std::string> names;
        DIR *dir = opendir(made.c_str());
        while (dirent *entry = readdir(dir))
        {
            std::string name = entry->d_name;
            if (name[0] != '.' && name.find(".rgba") == std::string::npos)
                names.push_back(name);
        }
        closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }

    bool Exists(const std::string &name) { return access((made + "/" + name).c_str(), R_OK) == 0; }
};

std::string CodecTest::made;

// Writes through a memory stream and hands back the bytes.
template <typename Writer> bool Encode(std::string &r_bytes, uint32_t &r_written, Writer writer)
{
    ZVStreamHandle *stream = ZVMemoryStreamCreateEmpty();
    bool written = writer(stream, r_written);
    void *buffer;
    uint32_t length;
    if (ZVStreamTakeBufferAndClose(stream, buffer, length) != kZVStreamStatusNormal)
        return false;
    r_bytes.assign(static_cast<char *>(buffer), length);
    free(buffer);
    return written;
}

struct Decoded
{
    ZVImageFormat format = kZVImageFormatUnknown;
    uint32_t width = 0, height = 0;
    ZVImageFrame *frames = nullptr;
    uint32_t count = 0;
    ~Decoded() { ZVImageFramesFree(frames, count); }
};

bool DecodeAll(const std::string &bytes, Decoded &r_decoded)
{
    ZVStreamHandle *stream = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
    ZVImageDecoder *decoder = nullptr;
    bool ok = ZVImageDecoderCreateForStream(stream, decoder) &&
              ZVImageDecoderGetSize(decoder, r_decoded.width, r_decoded.height) &&
              ZVImageDecoderTakeFrames(decoder, r_decoded.frames, r_decoded.count);
    if (decoder != nullptr)
        r_decoded.format = decoder->GetFormat();
    ZVImageDecoderDestroy(decoder);
    ZVStreamRelease(stream);
    return ok;
}
} // namespace

TEST_F(CodecTest, EveryFixtureDecodesAsPILReadsIt)
{
    ASSERT_TRUE(Make());
    std::vector<std::string> names = Fixtures();
    ASSERT_GE(names.size(), 5u);
    for (const std::string &file : names)
    {
        std::string stem = file.substr(0, file.rfind('.'));
        Decoded decoded;
        ASSERT_TRUE(DecodeAll(ReadFile(made + "/" + file), decoded)) << file;
        uint32_t expected_frames = 1;
        while (Exists(stem + "." + std::to_string(expected_frames) + ".rgba"))
            expected_frames++;
        ASSERT_EQ(decoded.count, expected_frames) << file;
        EXPECT_EQ(decoded.width, decoded.frames[0].bitmap->width) << file;
        EXPECT_EQ(decoded.height, decoded.frames[0].bitmap->height) << file;
        for (uint32_t i = 0; i < decoded.count; i++)
        {
            std::string reference = stem + (i == 0 ? "" : "." + std::to_string(i)) + ".rgba";
            ExpectPixels(decoded.frames[i].bitmap, ReadFile(made + "/" + reference), file + " frame " +
                         std::to_string(i), true);
        }
    }
}

TEST_F(CodecTest, JPEGOrientationTurnsTheHeaderSizeAndThePixels)
{
    ASSERT_TRUE(Make());
    std::string bytes = ReadFile(made + "/jpeg_exif6.jpg");
    ZVStreamHandle *stream = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
    ZVImageDecoder *decoder = nullptr;
    ASSERT_TRUE(ZVImageDecoderCreateForStream(stream, decoder));
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(ZVImageDecoderGetSize(decoder, width, height));
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 4u);
    ZVImageDecoderDestroy(decoder);
    ZVStreamRelease(stream);
    int16_t w16 = 0, h16 = 0;
    ASSERT_TRUE(ZVJPEGGetSizeFromMemory(reinterpret_cast<const uint8_t *>(bytes.data()), uint32_t(bytes.size()), w16, h16));
    EXPECT_EQ(w16, 4);
    EXPECT_EQ(h16, 2);
}

TEST_F(CodecTest, JPEGCutShortOrDamagedNeverReadsPastItsBytes)
{
    ASSERT_TRUE(Make());
    for (const char *name : {"jpeg_rgb.jpg", "jpeg_progressive.jpg"})
    {
        std::string bytes = ReadFile(made + "/" + name);
        for (size_t cut : {size_t(2), size_t(20), bytes.size() / 3, bytes.size() - 3})
        {
            // The copy on the heap has exactly the bytes kept, for the address sanitizer to watch.
            std::vector<char> part(bytes.begin(), bytes.begin() + long(cut));
            Decoded decoded;
            if (DecodeAll(std::string(part.begin(), part.end()), decoded))
                EXPECT_EQ(decoded.count, 1u) << name << " cut at " << cut;
            int16_t w, h;
            ZVJPEGGetSizeFromMemory(reinterpret_cast<const uint8_t *>(part.data()), uint32_t(part.size()), w, h);
        }
    }
}

TEST_F(CodecTest, WrittenJPEGReadsBackInPIL)
{
    // The global property's default.
    ZVJpegQuality = 100;
    std::vector<uint32_t> pixels;
    for (uint32_t i = 0; i < 24 * 16; i++)
        pixels.push_back(ZVPixelCompose(i % 7 == 0 ? 0 : 255, uint8_t(i % 24 * 10), uint8_t(i / 24 * 15), 128));
    ZVImageBitmap *bitmap = MakeBitmap(24, 16, pixels);
    struct Case
    {
        const char *name;
        double density;
        uint32_t expected_dpi; // 0: no density, the default aspect ratio
    };
    const Case cases[] = {{"plain", -1, 0}, {"dpi72", 72.9, 72}, {"dpi_half", 0.5, 0}};
    for (const Case &c : cases)
    {
        ZVImageDensity density = {1, c.density};
        std::string bytes;
        uint32_t written = 0;
        ASSERT_TRUE(Encode(bytes, written, [&](ZVStreamHandle *stream, uint32_t &r_written) {
            return ZVJPEGEncodeBitmap(bitmap, c.density < 0 ? nullptr : &density, stream, r_written);
        })) << c.name;
        EXPECT_EQ(written, bytes.size()) << c.name;
        // The JFIF marker: units at 13, X density at 14.
        ASSERT_GT(bytes.size(), 20u);
        EXPECT_EQ(uint8_t(bytes[13]), c.expected_dpi != 0 ? 1 : 0) << c.name;
        if (c.expected_dpi != 0)
            EXPECT_EQ(uint32_t(uint8_t(bytes[14])) << 8 | uint8_t(bytes[15]), c.expected_dpi) << c.name;
        WriteFile(folder + "/" + c.name + ".jpg", bytes);
    }
    ASSERT_EQ(Reference("read"), 0);
    // At quality 100 (colour subsampled) PIL's pixels stay close to the bitmap's, alpha dropped.
    std::string reference = ReadFile(folder + "/plain.rgba");
    for (uint32_t i = 0; i < 24 * 16; i++)
    {
        const uint8_t *rgba = reinterpret_cast<const uint8_t *>(reference.data()) + 12 + i * 4;
        EXPECT_NEAR(rgba[0], int(i % 24 * 10), 12) << i;
        EXPECT_NEAR(rgba[1], int(i / 24 * 15), 12) << i;
        EXPECT_NEAR(rgba[2], 128, 12) << i;
        EXPECT_EQ(rgba[3], 255) << i;
    }
    ZVImageBitmapFree(bitmap);
}

namespace
{
// A GIF of the given screen whose images are single black pixels at the origin.
std::string TinyGIF(uint16_t width, uint16_t height, uint32_t images)
{
    std::string bytes = "GIF89a";
    bytes += {char(width), char(width >> 8), char(height), char(height >> 8), '\x80', 0, 0};
    bytes += std::string("\0\0\0\xff\xff\xff", 6);
    for (uint32_t i = 0; i < images; i++)
        bytes += std::string("\x2c\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0", 15);
    return bytes + "\x3b";
}
} // namespace

TEST_F(CodecTest, GIFFramesAreBoundedAndShortFilesFail)
{
    struct Case
    {
        const char *name;
        std::string bytes;
        bool decodes;
    };
    std::string good = TinyGIF(2, 2, 3);
    const Case cases[] = {
        {"three frames", good, true},
        {"cut short", good.substr(0, good.size() - 9), false},
        {"too many frames", TinyGIF(1, 1, kZVGIFMaximumFrames + 1), false},
        {"too many pixels in all", TinyGIF(16384, 16384, 2), false},
    };
    for (const Case &c : cases)
    {
        Decoded decoded;
        EXPECT_EQ(DecodeAll(c.bytes, decoded), c.decodes) << c.name;
        EXPECT_EQ(decoded.format, kZVImageFormatGIF) << c.name;
        if (c.decodes)
        {
            ASSERT_EQ(decoded.count, 3u);
            EXPECT_EQ(PixelsOf(decoded.frames[2].bitmap), (std::vector<uint32_t>{0xFF000000, 0, 0, 0}));
        }
    }
}

TEST_F(CodecTest, WrittenGIFsReadBackInPIL)
{
    struct Case
    {
        const char *name;
        uint32_t colours;
        bool transparent;
        uint32_t map_bits;
    };
    const Case cases[] = {{"three", 3, false, 2}, {"all", 256, false, 8}, {"clear", 5, true, 3}};
    std::map<std::string, ZVImageBitmap *> written;
    for (const Case &c : cases)
    {
        std::vector<uint32_t> pixels;
        for (uint32_t i = 0; i < 256; i++)
            pixels.push_back(c.transparent && i % 5 == 0 ? 0 : ZVPixelCompose(255, uint8_t(i % c.colours * 7), uint8_t(i % c.colours), 200));
        ZVImageBitmap *bitmap = MakeBitmap(16, 16, pixels);
        std::string bytes;
        uint32_t count = 0;
        ASSERT_TRUE(Encode(bytes, count, [&](ZVStreamHandle *stream, uint32_t &r_written) {
            return ZVGIFEncodeBitmap(bitmap, stream, false, r_written);
        })) << c.name;
        EXPECT_EQ(count, bytes.size()) << c.name;
        // The screen's packed byte: a global map of 2^(n + 1) entries.
        EXPECT_EQ((uint8_t(bytes[10]) & 7) + 1, c.map_bits) << c.name;
        EXPECT_EQ(bytes.find("\x21\xf9\x04") != std::string::npos, c.transparent) << c.name;
        WriteFile(folder + "/" + c.name + ".gif", bytes);
        written[c.name] = bitmap;
    }
    ASSERT_EQ(Reference("read"), 0);
    for (auto &[name, bitmap] : written)
    {
        ExpectPixels(bitmap, ReadFile(folder + "/" + name + ".rgba"), name, true);
        ZVImageBitmapFree(bitmap);
    }
}
