// The Graphics module from scripts: flips, turns and crops of an image holding its own pixels
// (read back through the imageData), the refusals for an image that refers to a file, the
// angle taken modulo 360, the reset of the paint settings, and the type tests and "is within".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "images/image_content.h"
#include "images/image_fixture.h"

using namespace imagetest;

namespace
{

class GraphicsModuleTest : public ImageControlTest
{
protected:
    ZVImage *image = nullptr;

    // The picture "P" at 10,10: a row of the given ARGB pixels, w by h.
    void Picture(uint32_t w, uint32_t h, const std::vector<uint32_t> &pixels)
    {
        image = PlaceImage("P", {10, 10, uint16_t(w), uint16_t(h)});
        Hold(image, w, h, pixels);
    }
    // The pixels as the imageData gives them, one hex word each: "w x h: ff0000ff ...".
    std::string Pixels()
    {
        return Run("put the width of image \"P\" & \"x\" & the height of image \"P\" & \":\" & "
                   "base64Encode(the imageData of image \"P\")");
    }
};

struct Case
{
    const char *body;
    const char *expected;
};

// Red, green, blue, white in the imageData's byte order (A R G B).
const uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
// A transparent pixel reads back white, as the stored data keeps it.
const uint32_t kClear = 0x00FFFFFF;

std::string Base64(const std::vector<uint32_t> &pixels)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    for (uint32_t p : pixels)
        for (int shift : {24, 16, 8, 0})
            bytes += char((p >> shift) & 0xFF);
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size())
            n |= uint8_t(bytes[i + 2]);
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
    }
    return out;
}

TEST_F(GraphicsModuleTest, FlipsTurnAndCropThePixels)
{
    // 2 x 2: red green / blue white.
    Picture(2, 2, {kRed, kGreen, kBlue, kWhite});
    EXPECT_EQ(Pixels(), "2x2:" + Base64({kRed, kGreen, kBlue, kWhite}));
    EXPECT_EQ(Run("flip image \"P\" horizontal"), "");
    EXPECT_EQ(Pixels(), "2x2:" + Base64({kGreen, kRed, kWhite, kBlue}));
    EXPECT_EQ(Run("flip image \"P\" vertical"), "");
    EXPECT_EQ(Pixels(), "2x2:" + Base64({kWhite, kBlue, kGreen, kRed}));
    // A quarter turn counter-clockwise; -270 is the same turn, 720 none.
    EXPECT_EQ(Run("rotate image \"P\" by 90"), "");
    EXPECT_EQ(Pixels(), "2x2:" + Base64({kBlue, kRed, kWhite, kGreen}));
    EXPECT_EQ(Run("rotate image \"P\" by 720"), "");
    EXPECT_EQ(Pixels(), "2x2:" + Base64({kBlue, kRed, kWhite, kGreen}));
    EXPECT_EQ(Run("rotate image \"P\" by -270"), "");
    EXPECT_EQ(Pixels(), "2x2:" + Base64({kRed, kGreen, kBlue, kWhite}));
    // The crop rectangle is in card coordinates: the image takes it, showing the right column
    // of the picture at 10,10 in its first column, and transparency where the picture ends.
    EXPECT_EQ(Run("crop image \"P\" to \"11,10,20,20\"\nput the rect of image \"P\""), "11,10,20,20");
    std::vector<uint32_t> cropped(9 * 10, kClear);
    cropped[0] = kGreen;
    cropped[9] = kWhite;
    // base64Encode breaks its lines after 72 characters.
    std::string encoded = Base64(cropped);
    for (size_t at = 72; at < encoded.size(); at += 73)
        encoded.insert(at, "\n");
    EXPECT_EQ(Pixels(), "9x10:" + encoded);
}

TEST_F(GraphicsModuleTest, AnImageOfAFileTurnsOnlyAsAWhole)
{
    Picture(2, 1, {kRed, kGreen});
    image->flags |= kZVImageFlagHasFile;
    ZVStringRef name = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("/nowhere/p.png", name));
    image->filename = name;
    const Case cases[] = {
        {"rotate image \"P\" by 90", "error 514"},
        {"crop image \"P\" to \"0,0,5,5\"", "error 136"},
        {"flip image \"P\" horizontal", ""},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Run(c.body), c.expected);
    }
    EXPECT_EQ(image->flips, uint32_t(kZVImageFlipHorizontal));
}

TEST_F(GraphicsModuleTest, ResetPaintAndTheTests)
{
    const Case cases[] = {
        {"set the lineSize to 5\nset the polySides to 9\nset the filled to true\nreset paint\n"
         "put the lineSize && the polySides && the filled && the slices && the gridSize && the brush",
         "1 4 false 16 8 8"},
        {"put the penColor & \";\" & the brushColor", "0,0,0;255,255,255"},
        {"put (\"1,2\" is a point) && (\"1,2,3\" is a point) && (\"1,2,3\" is a rectangle) && "
         "(\"1,2,3,4\" is a rectangle)",
         "true false false true"},
        {"put (\"30,40\" is within \"0,0,30,40\") && (\"29,39\" is within \"0,0,30,40\") && "
         "(\"0,0\" is not within \"0,0,30,40\")",
         "false true false"},
        {"put (\"255,0,0\" is a color) && (\"nocolour\" is a color)", "true false"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Run(c.body), c.expected);
    }
}

// The image cache's usage counts the decoded frames of an image prepared; a lower limit flushes
// them at once.
TEST_F(GraphicsModuleTest, ImageCacheLimitAndUsage)
{
    ZVImage *cached = PlaceImage("C", {0, 0, 40, 30});
    Hold(cached, 40, 30, Pattern(40, 30, 7, 0));
    const Case cases[] = {
        {"put the imageCacheLimit && the imageCacheUsage", "268435456 0"},
        {"prepare image \"C\"\nput the imageCacheUsage >= 4800", "true"},
        {"prepare image file \"no such picture.png\"\nput the imageCacheUsage >= 4800", "true"},
        {"set the imageCacheLimit to 1000\nput the imageCacheLimit && the imageCacheUsage", "1000 0"},
        {"set the imageCacheLimit to 268435456\nput the imageCacheLimit", "268435456"},
        {"set the imageCacheUsage to 5", "error"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Run(c.body).substr(0, std::string(c.expected).size()), c.expected);
    }
}

} // namespace
