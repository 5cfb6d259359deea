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
#include "engine/engine.h"
#include "system/stream.h"
#include "graphics/image_bitmap.h"
#include "images/bmp_codec.h"
#include "images/gif_codec.h"
#include "images/image_decoder.h"
#include "images/image_test_support.h"
#include "images/jpeg_codec.h"
#include "images/pixmap_codecs.h"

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
            return ZVJPEGEncodeBitmap(bitmap, c.density < 0 ? nullptr : &density, nullptr, stream, r_written);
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
        {"too many pixels in all", TinyGIF(8192, 16384, 2), false},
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

namespace
{
// The count a fresh decoder gives, or -1 when it fails.
int32_t CountOf(const std::string &bytes)
{
    ZVStreamHandle *stream = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
    ZVImageDecoder *decoder = nullptr;
    uint32_t count = 0;
    bool ok = ZVImageDecoderCreateForStream(stream, decoder) && ZVImageDecoderGetFrameCount(decoder, count);
    ZVImageDecoderDestroy(decoder);
    ZVStreamRelease(stream);
    return ok ? int32_t(count) : -1;
}
} // namespace

TEST_F(CodecTest, AGIFsFramesAreCountedAsTheyDecode)
{
    // The count is had without the frames, from the same read of every image: a file whose
    // pixel data is broken or beyond the limits has no count, as it has no frames. Frames asked
    // for after the count are those of a decoder asked for them alone.
    std::string good = TinyGIF(2, 2, 3);
    std::string ends_too_soon = good;
    // The first image's code: a clear code, then the end before its one pixel.
    ends_too_soon.replace(good.find("D", 0, 4), 4, std::string(",", 3));
    struct Case
    {
        const char *name;
        std::string bytes;
        int32_t count;
    };
    std::vector<Case> cases = {
        {"three frames", good, 3},
        {"one frame", TinyGIF(2, 2, 1), 1},
        {"no image", TinyGIF(2, 2, 0), -1},
        {"cut in the pixel data", good.substr(0, good.size() - 9), -1},
        {"code ending too soon", ends_too_soon, -1},
        {"too many frames", TinyGIF(1, 1, kZVGIFMaximumFrames + 1), -1},
        {"too many pixels in all", TinyGIF(8192, 16384, 2), -1},
    };
    ASSERT_TRUE(Make());
    std::vector<std::string> fixtures = Fixtures();
    for (const std::string &file : fixtures)
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".gif") == 0)
        {
            std::string stem = file.substr(0, file.size() - 4);
            int32_t frames = 1;
            while (Exists(stem + "." + std::to_string(frames) + ".rgba"))
                frames++;
            cases.push_back({file.c_str(), ReadFile(made + "/" + file), frames});
        }
    ASSERT_GE(cases.size(), 10u);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CountOf(c.bytes), c.count);
        Decoded alone;
        ASSERT_EQ(DecodeAll(c.bytes, alone), c.count > 0);
        ZVStreamHandle *stream = ZVMemoryStreamCreate(c.bytes.data(), uint32_t(c.bytes.size()));
        ZVImageDecoder *decoder = nullptr;
        ASSERT_TRUE(ZVImageDecoderCreateForStream(stream, decoder));
        uint32_t count = 0, again = 0;
        EXPECT_EQ(ZVImageDecoderGetFrameCount(decoder, count), c.count > 0);
        EXPECT_EQ(ZVImageDecoderGetFrameCount(decoder, again), c.count > 0);
        Decoded after;
        EXPECT_EQ(ZVImageDecoderTakeFrames(decoder, after.frames, after.count), c.count > 0);
        if (c.count > 0)
        {
            EXPECT_EQ(count, uint32_t(c.count));
            EXPECT_EQ(again, count);
            ASSERT_EQ(after.count, alone.count);
            for (uint32_t i = 0; i < after.count; i++)
            {
                EXPECT_EQ(PixelsOf(after.frames[i].bitmap), PixelsOf(alone.frames[i].bitmap)) << "frame " << i;
                EXPECT_EQ(after.frames[i].duration, alone.frames[i].duration) << "frame " << i;
            }
        }
        ZVImageDecoderDestroy(decoder);
        ZVStreamRelease(stream);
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

TEST_F(CodecTest, BareBitmapsDecodeAsTheirFiles)
{
    ASSERT_TRUE(Make());
    for (const char *name : {"bmp_8bit", "bmp_32alpha", "bmp_565"})
    {
        std::string bytes = ReadFile(made + "/" + name + ".bmp").substr(14);
        ZVStreamHandle *stream = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
        ZVImageBitmap *bitmap = nullptr;
        ASSERT_TRUE(ZVDIBDecode(stream, bitmap)) << name;
        ExpectPixels(bitmap, ReadFile(made + "/" + name + ".rgba"), name, true);
        ZVImageBitmapFree(bitmap);
        ZVStreamRelease(stream);
    }
}

namespace
{
// A BMP of 2 x 1 pixels with the given info header fields and data after a 2-entry table (and
// a gap of bytes the stated offset passes over).
std::string SmallBMP(uint32_t info_size, uint16_t planes, uint16_t bits, uint32_t compression, const std::string &data,
                     const std::string &gap = "")
{
    auto le = [](uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; i++)
            s += char(v >> (8 * i));
        return s;
    };
    std::string info = le(info_size, 4) + le(2, 4) + le(1, 4) + le(planes, 2) + le(bits, 2) + le(compression, 4) +
                       le(0, 4) + le(0, 4) + le(0, 4) + le(2, 4) + le(0, 4);
    info.resize(info_size, '\0');
    std::string table = std::string("\0\0\xff\0\xff\0\0\0", 8);
    return "BM" + le(uint32_t(14 + info.size() + 8 + gap.size() + data.size()), 4) + le(0, 4) +
           le(uint32_t(14 + info.size() + 8 + gap.size()), 4) + info + table + gap + data;
}
} // namespace

TEST_F(CodecTest, BMPVariantsAndRefusals)
{
    struct Case
    {
        const char *name;
        std::string bytes;
        bool decodes;
        std::vector<uint32_t> pixels;
    };
    const std::string row8("\x01\x00\0\0", 4);
    const Case cases[] = {
        {"8 bits", SmallBMP(40, 1, 8, 0, row8), true, {0xFF0000FF, 0xFFFF0000}},
        // The pixels are read from the offset the file states, past bytes before them.
        {"data after a gap", SmallBMP(40, 1, 8, 0, row8, std::string("\x01\x01\x01\x01", 4)), true,
         {0xFF0000FF, 0xFFFF0000}},
        {"bit count 3", SmallBMP(40, 1, 3, 0, row8), false, {}},
        {"bit count 0", SmallBMP(40, 1, 0, 0, row8), false, {}},
        {"two planes", SmallBMP(40, 2, 8, 0, row8), false, {}},
        {"compression 5", SmallBMP(40, 1, 8, 5, row8), false, {}},
        {"run-length 8 on 4 bits", SmallBMP(40, 1, 4, 1, row8), false, {}},
        {"info size 20", SmallBMP(20, 1, 8, 0, row8), false, {}},
        {"rows cut short", SmallBMP(40, 1, 8, 0, "\x01"), false, {}},
        // A run, then a delta past the bitmap drops the rest; the end of the bitmap.
        {"run-length 8", SmallBMP(40, 1, 8, 1, std::string("\x01\x01\x00\x02\x05\x05\x02\x00\x00\x01", 10)), true,
         {0xFF0000FF, 0}},
        {"run-length 4", SmallBMP(40, 1, 4, 2, std::string("\x02\x01\x00\x01", 4)), true, {0xFFFF0000, 0xFF0000FF}},
    };
    for (const Case &c : cases)
    {
        Decoded decoded;
        ASSERT_EQ(DecodeAll(c.bytes, decoded), c.decodes) << c.name;
        if (c.decodes)
            EXPECT_EQ(PixelsOf(decoded.frames[0].bitmap), c.pixels) << c.name;
    }
}

TEST_F(CodecTest, WrittenBMPAndNetPBMFilesReadBackInPIL)
{
    struct Case
    {
        const char *name;
        uint32_t colours;
        uint32_t bits; // of a BMP; 0 for the netpbm writers
    };
    const Case cases[] = {{"two.bmp", 2, 1}, {"three.bmp", 3, 4}, {"many.bmp", 300, 24}, {"colours.ppm", 300, 0}};
    std::map<std::string, ZVImageBitmap *> written;
    for (const Case &c : cases)
    {
        std::vector<uint32_t> pixels;
        for (uint32_t i = 0; i < 20 * 17; i++)
            pixels.push_back(ZVPixelCompose(255, uint8_t(i % c.colours), uint8_t(i % c.colours >> 8) * 90, 7));
        ZVImageBitmap *bitmap = MakeBitmap(20, 17, pixels);
        std::string bytes;
        uint32_t count = 0;
        ASSERT_TRUE(Encode(bytes, count, [&](ZVStreamHandle *stream, uint32_t &r_written) {
            return c.bits != 0 ? ZVBMPEncodeBitmap(bitmap, stream, r_written) : ZVPPMEncodeBitmap(bitmap, stream, r_written);
        })) << c.name;
        EXPECT_EQ(count, bytes.size()) << c.name;
        if (c.bits != 0)
        {
            EXPECT_EQ(uint8_t(bytes[28]), c.bits) << c.name;
            EXPECT_EQ(uint8_t(bytes[46]) | uint8_t(bytes[47]) << 8, c.bits <= 8 ? c.colours : 0) << c.name;
        }
        WriteFile(folder + "/" + c.name, bytes);
        written[c.name] = bitmap;
    }
    // The mask: black where alpha is above 0.
    ZVImageBitmap *masked = MakeBitmap(10, 3, {0, 0xFF000000, 0x01FFFFFF, 0, 0, 0, 0, 0, 0, 0x80000000});
    std::string bytes;
    uint32_t count = 0;
    ASSERT_TRUE(Encode(bytes, count, [&](ZVStreamHandle *stream, uint32_t &r_written) {
        return ZVPBMEncodeMask(masked, stream, r_written);
    }));
    EXPECT_EQ(count, bytes.size());
    WriteFile(folder + "/mask.pbm", bytes);
    ASSERT_EQ(Reference("read"), 0);
    for (auto &[name, bitmap] : written)
    {
        ExpectPixels(bitmap, ReadFile(folder + "/" + name.substr(0, name.find('.')) + ".rgba"), name, false);
        ZVImageBitmapFree(bitmap);
    }
    ZVImageBitmap *mask = MakeBitmap(10, 3, {});
    for (uint32_t i = 0; i < 30; i++)
        ZVImageBitmapSetPixel(mask, i % 10, i / 10, ZVPixelGetAlpha(ZVImageBitmapGetPixel(masked, i % 10, i / 10)) > 0 ? 0xFF000000 : 0xFFFFFFFF);
    ExpectPixels(mask, ReadFile(folder + "/mask.rgba"), "mask", false);
    ZVImageBitmapFree(mask);
    ZVImageBitmapFree(masked);
}

TEST_F(CodecTest, RawRowsAndIndexes)
{
    ZVImageBitmap *bitmap = MakeBitmap(1, 1, {0x80102030});
    struct Case
    {
        uint32_t format;
        std::string bytes;
    };
    const Case cases[] = {{18, "\x80\x10\x20\x30"}, {19, "\x80\x30\x20\x10"}, {20, "\x10\x20\x30\x80"}, {21, "\x30\x20\x10\x80"}};
    for (const Case &c : cases)
    {
        std::string bytes;
        uint32_t count = 0;
        ASSERT_TRUE(Encode(bytes, count, [&](ZVStreamHandle *stream, uint32_t &r_written) {
            return ZVRawEncodeBitmap(bitmap, stream, c.format, r_written);
        })) << c.format;
        EXPECT_EQ(bytes, c.bytes) << c.format;
        EXPECT_EQ(count, 4u);
    }
    ZVImageBitmapFree(bitmap);
    // Three colours take 2 bits an index, packed from the most significant bits.
    bitmap = MakeBitmap(5, 1, {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF000000, 0xFFFF0000});
    std::string bytes;
    uint32_t count = 0;
    ASSERT_TRUE(Encode(bytes, count, [&](ZVStreamHandle *stream, uint32_t &r_written) {
        return ZVRawEncodeBitmapIndexed(bitmap, stream, r_written);
    }));
    EXPECT_EQ(bytes, std::string("\x18\x80", 2));
    ZVImageBitmapFree(bitmap);
}

TEST_F(CodecTest, TextAndDumpFormatsEdgeCases)
{
    struct Case
    {
        const char *name;
        std::string bytes;
        bool decodes;
        std::vector<uint32_t> pixels;
        int32_t hot_x = 0;
    };
    const uint32_t black = 0xFF000000, white = 0xFFFFFFFF;
    auto xwd = [](uint32_t version, uint32_t colours, uint32_t byte_order, uint32_t line_bytes = 4) {
        uint32_t header[25] = {100, version, 2, 16, 2, 1, 0, byte_order, 16, 1, 16, 16, line_bytes, 4, 0xF800, 0x07E0, 0x001F, 6, colours, colours};
        std::string bytes;
        for (uint32_t v : header)
            bytes += {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        bytes += std::string(12 * std::min(colours, 256u), '\0');
        // Red, then blue, in the file's byte order.
        return bytes + (byte_order == 0 ? std::string("\x00\xf8\x1f\x00", 4) : std::string("\xf8\x00\x00\x1f", 4));
    };
    const Case cases[] = {
        {"P1 samples", "P1\n2 1\n1 0\n", true, {black, white}},
        {"P2 of maximum 1", "P2\n2 1\n1\n1 0\n", true, {white, black}},
        {"P1 digits run together", "P1\n2 1\n10\n", false, {}},
        {"comment between the sizes", "P2 2 # a comment\n 1 255 7 200\n", true, {0xFF070707, 0xFFC8C8C8}},
        {"P5 of maximum 1000", std::string("P5 2 1 1000\n\x03\xe8\x01\xf4", 16), true, {white, 0xFF7F7F7F}},
        {"sample above the maximum", "P2 1 1 9 10\n", false, {}},
        {"zero width", "P2 0 1 9 1\n", false, {}},
        {"XBM hot spot", "#define i_x_hot 7\n#define i_width 3\n#define i_height 1\nstatic char i_bits[] = {\n 0x05 };\n",
         true, {white, black, white}, 1},
        {"XBM without its array", "#define i_width 3\n#define i_height 1\nstatic char j_bits[] = {\n 0x05 };\n", false, {}},
        {"XPM colour keys",
         "/* XPM */\nstatic char *x[] = {\n\"3 1 2 1\",\n\"a c #FF0000 m white\",\n\"b c None\",\n\"abz\"\n};\n", true,
         {0xFFFF0000, 0, black}},
        {"XPM long keys",
         "/* XPM */\nstatic char *x[] = {\n\"2 1 2 5\",\n\"xaaaa c #0000FF\",\n\"yaaaa c #00FF00\",\n\"yaaaaxaaaa\"\n};\n",
         true, {0xFF00FF00, 0xFF0000FF}},
        {"XPM named colour", "/* XPM */\nstatic char *x[] = {\n\"1 1 1 1\",\n\"a c light blue\",\n\"a\"\n};\n", true,
         {0xFFADD8E6}},
        {"XPM unknown colour", "/* XPM */\nstatic char *x[] = {\n\"1 1 1 1\",\n\"a c nowhere\",\n\"a\"\n};\n", false, {}},
        {"XWD least significant first", xwd(7, 0, 0), true, {0xFFF80000, 0xFF0000F8}},
        {"XWD most significant first", xwd(7, 0, 1), true, {0xFFF80000, 0xFF0000F8}},
        {"XWD version 6", xwd(6, 0, 1), false, {}},
        {"XWD of 257 colours", xwd(7, 257, 1), false, {}},
        {"XWD rows longer than the file", xwd(7, 0, 1, 0x80000028), false, {}},
        {"P4 with more pixels than its file", "P4 16384 16384\n\x01", false, {}},
    };
    for (const Case &c : cases)
    {
        ZVStreamHandle *stream = ZVMemoryStreamCreate(c.bytes.data(), uint32_t(c.bytes.size()));
        ZVImageDecoder *decoder = nullptr;
        ZVImageFrame *frames = nullptr;
        uint32_t count = 0;
        ASSERT_TRUE(ZVImageDecoderCreateForStream(stream, decoder)) << c.name;
        bool decoded = ZVImageDecoderTakeFrames(decoder, frames, count);
        EXPECT_EQ(decoded, c.decodes) << c.name;
        if (decoded && c.decodes)
        {
            EXPECT_EQ(PixelsOf(frames[0].bitmap), c.pixels) << c.name;
            int32_t x = 0, y = 0;
            ZVImageDecoderGetHotSpot(decoder, x, y);
            EXPECT_EQ(x, c.hot_x) << c.name;
            if (c.name == std::string("XPM colour keys"))
                EXPECT_TRUE(frames[0].bitmap->has_transparency);
        }
        ZVImageFramesFree(frames, count);
        ZVImageDecoderDestroy(decoder);
        ZVStreamRelease(stream);
    }
}
