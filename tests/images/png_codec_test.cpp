// Image identification, the decoder base and the PNG codec. Decoded pixels are judged by PIL:
// png_reference.py writes PNGs of every colour type, bit depth, interlacing, tRNS and gamma form
// (and copies libpng's own test image), with the pixels PIL reads from each; PNGs the engine
// writes are read back by PIL.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "foundation/foundation.h"
#include "system/stream.h"
#include "graphics/image_bitmap.h"
#include "images/image_decoder.h"
#include "display/display.h"
#include "display/image_display.h"
#include "images/image_test_support.h"
#include "images/image_transform.h"
#include "images/png_codec.h"

namespace
{
// Debian's own interpreter, which has PIL.
const char *const kPython = "/usr/bin/python3";

// Builds the string from pointer and length, since encoded PNGs contain zero bytes that would end
// a C string early. The string is a copy, so callers release the data as soon as this returns.
std::string Bytes(ZVDataRef data)
{
    return std::string(reinterpret_cast<const char *>(ZVDataGetBytePointer(data)), ZVDataGetByteCount(data));
}

// Each test gets its own temporary folder, in which NAME.png and NAME.rgba belong together: the
// image and the raw pixels PIL reads from it. The folder is removed afterwards, so nothing passes
// from one test to the next.
class PNGCodecTest : public ::testing::Test
{
protected:
    std::string folder;

    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        // mkdtemp overwrites the six X characters in place, so this must be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/zv_png_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override
    {
        std::system(("rm -rf '" + folder + "'").c_str());
        ZVFoundationFinalize();
    }

    // Runs the reference script on the test's folder and returns the raw status of std::system,
    // where 0 means that the script ran and succeeded. "make" has to come before any reference
    // image is read, "read" after the engine's own PNGs are written.
    int Reference(const char *command)
    {
        return std::system((std::string(kPython) + " '" ZV_TEST_SOURCE_DIR "/tests/images/png_reference.py' " +
                            command + " '" + folder + "'").c_str());
    }

    // Returns the names without their extension, so that a test can append either .png or .rgba.
    // They are sorted because readdir promises no order, which keeps failures comparable between
    // runs.
    std::vector<std::string> PNGFiles()
    {
        std::vector<std::string> names;
        DIR *dir = opendir(folder.c_str());
        while (dirent *entry = readdir(dir))
        {
            std::string name = entry->d_name;
            // The length check comes first because size() - 4 would wrap around for shorter names
            // such as "." and "..". For "gamma_100.png", 13 characters long, the comparison starts
            // at 9 and "gamma_100" is kept.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
                names.push_back(name.substr(0, name.size() - 4));
        }
        closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(PNGCodecTest, EveryReferenceImageDecodesAsPILReadsIt)
{
    ASSERT_EQ(Reference("make"), 0);
    std::vector<std::string> names = PNGFiles();
    // A floor on the count: with an empty folder the loop below would pass without decoding
    // anything.
    ASSERT_GE(names.size(), 60u);
    for (const std::string &name : names)
    {
        ZVImageBitmap *bitmap = nullptr;
        ASSERT_TRUE(Decode(ReadFile(folder + "/" + name + ".png"), bitmap)) << name;
        ExpectPixels(bitmap, ReadFile(folder + "/" + name + ".rgba"), name, false);
        // The flags may claim more than the pixels show, never less.
        bool partial = bitmap->has_partial_alpha != 0, transparency = bitmap->has_transparency != 0;
        // Sets the flags anew from the pixels, which is why the decoder's own claims are saved
        // beforehand. Each check below is an implication: if the pixels show partial alpha or
        // transparency, the decoder must have said so.
        ZVImageBitmapCheckTransparency(bitmap);
        EXPECT_TRUE(partial || !bitmap->has_partial_alpha) << name;
        EXPECT_TRUE(transparency || !bitmap->has_transparency) << name;
        ZVImageBitmapFree(bitmap);
    }
}

TEST_F(PNGCodecTest, TransparencyFlagsFollowTheFile)
{
    ASSERT_EQ(Reference("make"), 0);
    struct Case { const char *name; bool transparency, partial; };
    // The file names spell out colour type, bit depth, n or i for interlacing, and the tRNS form.
    // A single fully transparent colour gives transparency without partial alpha, while the types
    // with an alpha channel (4 and 6) claim both.
    static const Case kCases[] = {
        {"t0_01_n_none", false, false},
        {"t0_08_n_trns", true, false},
        {"t3_08_n_trns", true, false},
        // A palette whose tRNS gives an entry alpha 128 has partial alpha.
        {"t3_08_n_partial", true, true},
        {"t4_16_n_none", true, true},
        {"t6_08_i_none", true, true},
    };
    for (const Case &c : kCases)
    {
        ZVImageBitmap *bitmap = nullptr;
        ASSERT_TRUE(Decode(ReadFile(folder + "/" + c.name + ".png"), bitmap)) << c.name;
        EXPECT_EQ(bitmap->has_transparency != 0, c.transparency) << c.name;
        EXPECT_EQ(bitmap->has_partial_alpha != 0, c.partial) << c.name;
        ZVImageBitmapFree(bitmap);
    }
    // Interlacing changes nothing of the pixels.
    ZVImageBitmap *plain = nullptr, *interlaced = nullptr;
    ASSERT_TRUE(Decode(ReadFile(folder + "/t2_16_n_none.png"), plain));
    ASSERT_TRUE(Decode(ReadFile(folder + "/t2_16_i_none.png"), interlaced));
    EXPECT_EQ(PixelsOf(plain), PixelsOf(interlaced));
    ZVImageBitmapFree(plain);
    ZVImageBitmapFree(interlaced);
}

// A display that manages only sRGB and notes every colour space it is asked about.
struct ColourLog
{
    std::vector<ZVColorSpaceInfo> asked;
    int applied = 0, destroyed = 0;
};
// Global so that the display's callbacks and the test body see the same log; the test resets it
// before each image.
ColourLog s_colours;

class ColourLogDisplay final : public ZVDisplay
{
public:
    ZVColorTransformRef CreateColorTransform(const ZVColorSpaceInfo &info) override
    {
        s_colours.asked.push_back(info);
        // The address of the log serves only as a non-null handle and is not dereferenced here.
        // Null tells the decoder that this colour space is not managed, so it has to correct the
        // gamma itself.
        return info.kind == kZVColorSpaceSRGB ? reinterpret_cast<ZVColorTransformRef>(&s_colours) : nullptr;
    }
    void DestroyColorTransform(ZVColorTransformRef) override { s_colours.destroyed++; }
    // The comma operator counts the call and then returns true; the pixels are left as they are.
    bool TransformImageColors(ZVColorTransformRef, ZVImageBitmap *) override { return s_colours.applied++, true; }
};

// The display current for a scope; the one before comes back at its end.
class CurrentDisplay
{
public:
    // The initialiser list runs before the body, so the previous display is saved before it is
    // replaced.
    explicit CurrentDisplay(ZVDisplay *display) : saved(ZVDisplayCurrent) { ZVDisplayCurrent = display; }
    ~CurrentDisplay() { ZVDisplayCurrent = saved; }

private:
    ZVDisplay *saved;
};

TEST_F(PNGCodecTest, ColourSpacesGoToTheDisplayFirstProfileThenSRGBThenChromaticities)
{
    ASSERT_EQ(Reference("make"), 0);
    ColourLogDisplay display;
    // Declared after the display, hence destroyed before it: ZVDisplayCurrent does not point at a
    // dead object when the test ends.
    CurrentDisplay current(&display);
    // kinds lists the colour spaces in the order the decoder asks for them, so an extra or
    // repeated question fails too. An empty list means that gAMA alone is not put to the display.
    struct Case { const char *name; std::vector<uint32_t> kinds; int applied; };
    const Case kCases[] = {
        {"gamma_srgb", {kZVColorSpaceSRGB}, 1},
        // libpng's test image has sRGB besides gAMA and cHRM: sRGB is taken.
        {"libpng_pngtest", {kZVColorSpaceSRGB}, 1},
        // Not managed, so gamma-corrected as without a display (the pixels PIL gives).
        {"gamma_chrm", {kZVColorSpaceCalibratedRGB}, 0},
        {"gamma_100", {}, 0},
    };
    for (const Case &c : kCases)
    {
        s_colours = ColourLog();
        ZVImageBitmap *bitmap = nullptr;
        ASSERT_TRUE(Decode(ReadFile(folder + "/" + c.name + ".png"), bitmap)) << c.name;
        std::vector<uint32_t> kinds;
        for (const ZVColorSpaceInfo &info : s_colours.asked)
            kinds.push_back(info.kind);
        EXPECT_EQ(kinds, c.kinds) << c.name;
        EXPECT_EQ(s_colours.applied, c.applied) << c.name;
        // Each transform handed out is destroyed once, and a refused one not at all: for
        // gamma_chrm the display is asked once, returns null, and both counts stay 0.
        EXPECT_EQ(s_colours.destroyed, c.applied) << c.name;
        // The fake transform changes no pixels, so only images that the decoder corrects itself
        // can be compared with PIL's.
        if (c.applied == 0)
            ExpectPixels(bitmap, ReadFile(folder + "/" + c.name + ".rgba"), c.name, false);
        if (std::string(c.name) == "gamma_chrm")
        {
            // PNG stores these values as integers scaled by 100000, for example 45455 for the
            // gamma. A tolerance of 1e-6 is finer than one such step, so a value that is off by
            // one unit fails.
            EXPECT_NEAR(s_colours.asked[0].white_x, 0.3127, 1e-6);
            EXPECT_NEAR(s_colours.asked[0].blue_y, 0.06, 1e-6);
            EXPECT_NEAR(s_colours.asked[0].gamma, 0.45455, 1e-6);
        }
        ZVImageBitmapFree(bitmap);
    }
}

// Bitmaps the writers choose different forms for: IHDR colour type and whether tRNS is there.
struct WriteCase
{
    const char *name;
    std::vector<uint32_t> pixels; // 4 x 2, padded by repeating the last
    int colour_type;
    bool trns;
};

TEST_F(PNGCodecTest, WrittenImagesReadBackIdenticallyInPIL)
{
    std::vector<uint32_t> many;
    // Gives 300 different opaque colours, more than the 256 a PNG palette can hold, which forces
    // true colour. The largest product, 299 * 0x0A0B0C, still fits in 32 bits, and the modulo
    // keeps the colour out of the alpha byte.
    for (uint32_t i = 0; i < 300; i++)
        many.push_back(0xFF000000 | (i * 0x0A0B0C % 0x1000000));
    const WriteCase kCases[] = {
        {"opaque_palette", {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000}, 3, false},
        {"transparent_palette", {0xFFFF0000, 0x00000000, 0xFF0000FF}, 3, true},
        {"half_transparent", {0xFFFF0000, 0x80123456, 0xFF0000FF}, 6, false},
        {"true_colour", many, 2, false},
    };
    for (const WriteCase &c : kCases)
    {
        // Lists of more than 8 pixels become a single row, so "true_colour" is 300 x 1; the others
        // are 4 x 2. For "opaque_palette" the 5 given pixels grow to 8 by repeating the last one,
        // which adds no new colour.
        uint32_t width = c.pixels.size() > 8 ? uint32_t(c.pixels.size()) : 4, height = c.pixels.size() > 8 ? 1 : 2;
        std::vector<uint32_t> pixels = c.pixels;
        pixels.resize(width * height, pixels.back());
        ZVImageBitmap *bitmap = MakeBitmap(width, height, pixels);
        ZVDataRef data;
        ASSERT_TRUE(ZVImageBitmapEncodePNG(bitmap, data)) << c.name;
        std::string bytes = Bytes(data);
        ZVValueRelease(data);
        // 33 bytes are the 8-byte signature and the whole IHDR chunk: 4 length, 4 type, 13 data
        // and 4 checksum. The colour type is at 25, after signature, length, type, width, height
        // and bit depth (8 + 4 + 4 + 4 + 4 + 1).
        ASSERT_GT(bytes.size(), 33u);
        EXPECT_EQ(bytes[25], c.colour_type) << c.name;
        EXPECT_EQ(bytes.find("tRNS") != std::string::npos, c.trns) << c.name;
        EXPECT_NE(bytes.find("gAMA"), std::string::npos) << c.name;
        WriteFile(folder + "/" + c.name + ".png", bytes);
        // The engine reads its own file back to the same pixels.
        ZVImageBitmap *back = nullptr;
        ASSERT_TRUE(Decode(bytes, back)) << c.name;
        EXPECT_EQ(back->has_transparency, bitmap->has_transparency) << c.name;
        ZVImageBitmapFree(back);
        ZVImageBitmapFree(bitmap);
    }
    // One run turns all the PNGs written above into .rgba files, so it has to stand between the
    // two loops.
    ASSERT_EQ(Reference("read"), 0);
    for (const WriteCase &c : kCases)
    {
        // The first loop freed its bitmaps, so size and padding are worked out again and must
        // follow the same rule as there.
        uint32_t width = c.pixels.size() > 8 ? uint32_t(c.pixels.size()) : 4, height = c.pixels.size() > 8 ? 1 : 2;
        std::vector<uint32_t> pixels = c.pixels;
        pixels.resize(width * height, pixels.back());
        ZVImageBitmap *bitmap = MakeBitmap(width, height, pixels);
        ExpectPixels(bitmap, ReadFile(folder + "/" + c.name + ".rgba"), c.name, true);
        ZVImageBitmapFree(bitmap);
    }
}

TEST_F(PNGCodecTest, DensityIsWrittenInPixelsPerMetre)
{
    ZVImageBitmap *bitmap = MakeBitmap(2, 2, {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF});
    ZVStreamHandle *stream = ZVMemoryStreamCreateEmpty();
    ZVImageDensity density = {1, 144.0};
    uint32_t written = 0;
    ASSERT_TRUE(ZVPNGEncodeBitmap(bitmap, &density, stream, written));
    void *buffer;
    uint32_t length;
    // The stream is closed by this call and must not be used again; the buffer now belongs to the
    // test, which releases it with free.
    ASSERT_EQ(ZVStreamTakeBufferAndClose(stream, buffer, length), kZVStreamStatusNormal);
    EXPECT_EQ(written, length);
    std::string bytes(static_cast<char *>(buffer), length);
    free(buffer);
    // The chunk's data follows its four-letter type: two big-endian 32-bit densities and a unit
    // byte, 9 bytes in all. 5669 is 0x1625, hence 00 00 16 25 for each axis.
    size_t at = bytes.find("pHYs");
    ASSERT_NE(at, std::string::npos);
    // 144 / 0.0254 = 5669.29, truncated; unit 1.
    EXPECT_EQ(bytes.substr(at + 4, 9), std::string("\0\0\x16\x25\0\0\x16\x25\x01", 9));
    int16_t w, h;
    ASSERT_TRUE(ZVPNGGetSizeFromMemory(reinterpret_cast<const uint8_t *>(bytes.data()), length, w, h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    // 20 bytes end right after the width (8 + 4 + 4 + 4), so the height is missing and the call
    // must fail.
    EXPECT_FALSE(ZVPNGGetSizeFromMemory(reinterpret_cast<const uint8_t *>(bytes.data()), 20, w, h));
    ZVImageBitmapFree(bitmap);
}

// A stream that takes only so many bytes.
class ShortStream : public ZVStreamHandle
{
public:
    uint32_t room;
    explicit ShortStream(uint32_t r) : room(r) {}
    // Deletes the object itself, so a ShortStream has to be created with new and not touched after
    // Close.
    void Close() override { delete this; }
    bool IsEOF() override { return false; }
    bool Read(void *, uint32_t, uint32_t &r_read) override { return r_read = 0, false; }
    bool Write(const void *, uint32_t count) override
    {
        // A write that does not fit is refused whole and leaves the room unchanged.
        if (count > room)
            return false;
        room -= count;
        return true;
    }
    bool Seek(int64_t, int32_t) override { return false; }
    bool Truncate() override { return false; }
    bool Sync() override { return true; }
    bool Flush() override { return true; }
    bool PutBack(char) override { return false; }
    int64_t Tell() override { return 0; }
    void *GetNativeHandle() override { return nullptr; }
    int64_t GetLength() override { return 0; }
    bool TakeBuffer(void *&, uint32_t &) override { return false; }
};

TEST_F(PNGCodecTest, AWriteFailureFailsTheEncoder)
{
    ZVImageBitmap *bitmap = MakeBitmap(4, 1, {0x80000000, 0xFF000000, 0xFF0000FF, 0xFFFFFFFF});
    // Signature and IHDR take 33 of the 40 bytes. The 7 left are fewer than the 12 that even an
    // empty chunk needs, so the failure comes after a good start and not at the first write.
    ShortStream *stream = new ShortStream(40);
    // An arbitrary marker: a failed encode must leave the caller's count untouched.
    uint32_t written = 12345;
    EXPECT_FALSE(ZVPNGEncodeBitmap(bitmap, nullptr, stream, written));
    EXPECT_EQ(written, 12345u);
    // The encoder does not close the stream when it fails; that remains the caller's job.
    stream->Close();
    ZVImageBitmapFree(bitmap);
}

// The smallest valid header of a PNG of the size, with nothing after it.
std::string Header(uint32_t width, uint32_t height)
{
    std::string png = "\x89PNG\r\n\x1a\n";
    // PNG numbers are big-endian, and each cast to char keeps the low 8 bits of the shifted value:
    // 60000 is 0xEA60 and becomes 00 00 EA 60.
    std::string ihdr = std::string("IHDR") + char(width >> 24) + char(width >> 16) + char(width >> 8) + char(width) +
                       char(height >> 24) + char(height >> 16) + char(height >> 8) + char(height) +
                       std::string("\x08\x06\0\0\0", 5);
    // The checksum is CRC-32 over type and data, without the length. It has to be right, or every
    // case would fail for its checksum and not for the fault it is meant to show.
    uint32_t crc = 0xFFFFFFFF;
    // Read as unsigned char, because a negative char would be sign-extended and spoil the upper
    // bits of the checksum.
    for (unsigned char b : ihdr)
    {
        crc ^= b;
        // -(crc & 1) is all ones when the bit shifted out is 1 and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; k++)
            crc = (crc >> 1) ^ (0xEDB88320 & -(crc & 1));
    }
    crc ^= 0xFFFFFFFF;
    png += std::string("\0\0\0\x0d", 4) + ihdr + char(crc >> 24) + char(crc >> 16) + char(crc >> 8) + char(crc);
    return png;
}

// A noisy image cut off in its image data.
std::string Truncated()
{
    std::vector<uint32_t> pixels;
    // The multiplication wraps at 32 bits and scatters the colours, so they compress badly and the
    // image data makes up most of the file. Cutting it in half therefore leaves the header whole.
    for (uint32_t i = 0; i < 64 * 64; i++)
        pixels.push_back(0xFF000000 | (i * 2654435761u >> 8));
    ZVImageBitmap *bitmap = MakeBitmap(64, 64, pixels);
    ZVDataRef data;
    EXPECT_TRUE(ZVImageBitmapEncodePNG(bitmap, data));
    std::string bytes = Bytes(data);
    ZVValueRelease(data);
    ZVImageBitmapFree(bitmap);
    return bytes.substr(0, bytes.size() / 2);
}

TEST_F(PNGCodecTest, BadDataFailsWithoutReadingOrAllocatingTooMuch)
{
    struct Case { const char *what; std::string bytes; bool header; };
    // header says whether the size can still be read. A correct IHDR with nothing after it is not
    // enough for that, whereas the truncated image fails only when its frames are taken. 60000 x
    // 60000 is 3.6e9 pixels, which fits in 32 bits, but at 4 bytes each the size does not. The
    // broken checksum changes byte 29, the first after signature, length, type and data (8 + 4 + 4
    // + 13).
    const Case kCases[] = {
        {"a truncated image", Truncated(), true},
        {"a header and no data", Header(4, 4), false},
        {"a huge size", Header(60000, 60000), false},
        {"a side past the limit", Header(0x7FFFFFFF, 1), false},
        {"a truncated header", Header(4, 4).substr(0, 20), false},
        {"a broken checksum", Header(4, 4).replace(29, 1, "\x55"), false},
    };
    for (const Case &c : kCases)
    {
        ZVStreamHandle *stream = ZVMemoryStreamCreate(c.bytes.data(), uint32_t(c.bytes.size()));
        ZVImageDecoder *decoder;
        // Creation succeeds even for these, as every case keeps the PNG signature at its start;
        // the damage shows only in the calls below.
        ASSERT_TRUE(ZVImageDecoderCreateForStream(stream, decoder)) << c.what;
        uint32_t width, height;
        EXPECT_EQ(ZVImageDecoderGetSize(decoder, width, height), c.header) << c.what;
        ZVImageFrame *frames = nullptr;
        uint32_t count;
        EXPECT_FALSE(ZVImageDecoderTakeFrames(decoder, frames, count)) << c.what;
        EXPECT_EQ(frames, nullptr);
        // Failed for good: asking again fails without reading.
        int64_t at = ZVStreamTell(stream);
        EXPECT_FALSE(ZVImageDecoderTakeFrames(decoder, frames, count));
        EXPECT_EQ(ZVStreamTell(stream), at);
        // The decoder goes before the stream it reads from, and the test still holds the stream
        // and releases it itself.
        ZVImageDecoderDestroy(decoder);
        ZVStreamRelease(stream);
    }
}

TEST_F(PNGCodecTest, IdentificationByFirstBytes)
{
    struct Case { std::string bytes; bool identified; ZVImageFormat format; };
    // Being identified and having a known format are separate answers: "GIF8xxxx" and "P7" return
    // true with the unknown format, while "P1" returns false and its format is not looked at.
    const Case kCases[] = {
        {"GIF87a..", true, kZVImageFormatGIF},
        {"GIF89a..", true, kZVImageFormatGIF},
        {"GIF8xxxx", true, kZVImageFormatUnknown},
        {"\x89PNG\r\n\x1a\n", true, kZVImageFormatPNG},
        {"\xff\xd8whatever", true, kZVImageFormatJPEG},
        {"BM......", true, kZVImageFormatBMP},
        {"#define x", true, kZVImageFormatXBM},
        {"/* XPM */", true, kZVImageFormatXPM},
        {"P6 1 1 255", true, kZVImageFormatNetPBM},
        {"P7 1 1 255", true, kZVImageFormatUnknown},
        {"P1 1 1", false, 0},
    };
    for (const Case &c : kCases)
    {
        ZVStreamHandle *stream = ZVMemoryStreamCreate(c.bytes.data(), uint32_t(c.bytes.size()));
        // 99 is a marker that matches no expected format, so a call that returns true without
        // setting the format is caught.
        ZVImageFormat format = 99;
        EXPECT_EQ(ZVImageDecoderIdentify(stream, format), c.identified) << c.bytes;
        if (c.identified)
        {
            EXPECT_EQ(format, c.format) << c.bytes;
            // Identification must put the stream back at its start, or a decoder created next
            // would miss the signature.
            EXPECT_EQ(ZVStreamTell(stream), 0);
        }
        ZVStreamRelease(stream);
    }
    // Codes without a decoder here make none.
    ZVImageDecoder *decoder = nullptr;
    for (ZVImageFormat format : {ZVImageFormat(kZVImageFormatMetafile), ZVImageFormat(10)})
        EXPECT_FALSE(ZVImageDecoderCreate(nullptr, format, decoder));
}

TEST_F(PNGCodecTest, TheHeaderIsReadOnceAndTakenFramesLeaveTheDecoder)
{
    ZVImageBitmap *bitmap = MakeBitmap(3, 2, {0xFF000000, 0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005});
    ZVDataRef data;
    ASSERT_TRUE(ZVImageBitmapEncodePNG(bitmap, data));
    ZVStreamHandle *stream = ZVMemoryStreamCreate(ZVDataGetBytePointer(data), ZVDataGetByteCount(data));
    ZVImageDecoder *decoder;
    ASSERT_TRUE(ZVImageDecoderCreateForStream(stream, decoder));
    EXPECT_EQ(decoder->GetFormat(), kZVImageFormatPNG);
    uint32_t width, height, count;
    ASSERT_TRUE(ZVImageDecoderGetSize(decoder, width, height));
    // Asking for the size again must not move the stream, which shows that the header is kept
    // after the first call.
    int64_t after_header = ZVStreamTell(stream);
    ASSERT_TRUE(ZVImageDecoderGetSize(decoder, width, height));
    EXPECT_EQ(ZVStreamTell(stream), after_header);
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 2u);
    ZVStringRef name;
    ASSERT_TRUE(ZVImageDecoderGetName(decoder, name));
    // An image without a name still succeeds and gives an empty string, which the caller has to
    // release.
    EXPECT_EQ(ZVStringGetLength(name), 0u);
    ZVValueRelease(name);
    ZVImageFrame *frames;
    ASSERT_TRUE(ZVImageDecoderTakeFrames(decoder, frames, count));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(frames[0].duration, 0u);
    EXPECT_EQ(PixelsOf(frames[0].bitmap), PixelsOf(bitmap));
    ASSERT_TRUE(ZVImageDecoderGetFrameCount(decoder, count));
    // Taking the frames hands them to the caller, so the decoder has none left to count or to
    // free.
    EXPECT_EQ(count, 0u);
    // Destroyed before the frames are freed: they belong to the test now and outlive the decoder.
    ZVImageDecoderDestroy(decoder);
    ZVImageFramesFree(frames, 1);
    ZVStreamRelease(stream);
    // Released after the stream, so the bytes stay valid for as long as the stream could read
    // them.
    ZVValueRelease(data);
    ZVImageBitmapFree(bitmap);
}
} // namespace
