// The image control: its record through the stack-file writer and reader in each stored form,
// records cut short or with lengths past the end failing cleanly, the ink rule of old formats,
// the rotated sizes, drawing through the drawing context judged by PIL, its properties from
// scripts, and the bytes of a picture put into it shared with the value they came in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/screen_context.h"
#include "engine/engine.h"
#include "system/system.h"
#include "graphics/image_bitmap.h"
#include "images/image_content.h"
#include "images/image_control.h"
#include "images/image_record.h"
#include "images/image_rep.h"
#include "images/image_layer.h"
#include "images/image_fixture.h"
#include "images/image_test_support.h"
#include "images/image_transform.h"
#include "stacks/stack_file.h"
#include "stacks/stack_fixture.h"
#include "script/variable.h"
#include "support/python_judge.h"

using namespace stacktest;
using namespace imagetest;

namespace
{
// One stack holds an image for each stored form plus three special ones. It is written and read
// back at an old and a new format version, and each loaded image is found again by name, so the
// names must stay unique within the stack.
TEST_F(ImageControlTest, RecordRoundTripsEveryStoredForm)
{
    // The number of colours steers the stored form, and a non-zero clear count adds a mask. The
    // sizes leave room for the colours: 20 x 12 is 240 pixels for 200 colours, and 30 x 20 is 600
    // pixels, more values than a byte can index.
    struct Case { const char *name; uint32_t w, h, colours, clear; uint16_t rect_w; };
    const Case cases[] = {
        {"planes", 9, 5, 3, 0, 9},
        {"planes masked", 9, 5, 3, 4, 9},
        {"four bit", 9, 5, 12, 0, 9},
        {"bytes", 20, 12, 200, 0, 20},
        {"bytes masked", 20, 12, 200, 7, 20},
        {"words", 30, 20, 700, 9, 30},
        {"resized", 9, 5, 3, 0, 18}, // the data's own size is stored
    };
    // Runs parallel to cases: expected[i] belongs to cases[i], and the loop over the loaded stack
    // relies on that order.
    std::vector<std::vector<uint32_t>> expected;
    for (const Case &c : cases)
    {
        // The rectangle takes rect_w while the picture takes w. For "resized" the control is 18
        // wide over data 9 wide, so a reader that took the data's size from the rectangle would
        // fail the pixel comparison.
        ZVImage *image = PlaceImage(c.name, {10, 10, c.rect_w, uint16_t(c.h)});
        expected.push_back(Pattern(c.w, c.h, c.colours, c.clear));
        Hold(image, c.w, c.h, expected.back());
    }
    // Nothing is put into this image, so it must come back with no representation at all and with
    // its hot spot at 1,1.
    ZVImage *plain = PlaceImage("new", {0, 0, 32, 32});
    ZVImage *dressed = PlaceImage("dressed", {0, 0, 8, 8});
    Hold(dressed, 8, 8, Pattern(8, 8, 5, 0));
    dressed->angle = 30;
    dressed->hot_x = 4, dressed->hot_y = 7;
    dressed->resize_quality = kZVImageResizeBest;
    dressed->centre = {2, 2, 4, 4};
    // colors and colornames are parallel arrays, both as long as colorcount, so they are allocated
    // together. Only the second colour gets a name, which covers a palette that is named in part.
    ZVMemoryNewArray(2, dressed->colors);
    ZVMemoryNewArray(2, dressed->colornames);
    dressed->colors[0] = {0, 0xFFFF, 0, 0, 0};
    dressed->colors[1] = {0, 0, 0, 0xFFFF, 0};
    dressed->colornames[1] = Str("blue");
    // slotbits has one bit set for each colour held: 0x5 sets bits 0 and 2 for two colours, just
    // as 0x2 below sets one bit for one colour. Keep the two in step when changing either.
    dressed->colorcount = 2, dressed->slotbits = 0x5;
    ZVImage *linked = PlaceImage("linked", {0, 0, 20, 20});
    ZVStringRef path = Str("/nowhere/photo.png");
    // No such file: the answer says so, and the name is kept.
    EXPECT_FALSE(ZVImageSetFileName(linked, path));
    ZVValueRelease(path);
    linked->flags |= uint32_t(kZVImageCompressionPNG) | uint32_t(kZVImageFlagWordForm); // never written for a file image
    ZVMemoryNewArray(1, linked->colors);
    ZVMemoryNewArray(1, linked->colornames);
    linked->colors[0] = {0, 0x1234, 0x5678, 0x9ABC, 0};
    linked->colorcount = 1, linked->slotbits = 0x2;

    // 2400 lies below the 2700 threshold tested further down and 7000 above it, so one pass runs
    // without the extended section and one with it.
    for (uint32_t version : {2400u, 7000u})
    {
        SCOPED_TRACE(version);
        // The version is a global that has to be set before Write. It stays at 2400 or 7000
        // through the second Write below, which must produce the same format as the first.
        ZVStackFileVersion = uint16_t(version);
        std::vector<uint8_t> bytes = Write(stack);
        ZVStack *loaded = nullptr;
        ASSERT_EQ(Read(bytes, loaded), kZVIOStatusNormal);
        for (size_t i = 0; i < std::size(cases); i++)
        {
            ZVImage *back = FindImage(loaded, cases[i].name);
            ASSERT_NE(back, nullptr) << cases[i].name;
            EXPECT_EQ(ImagePixels(back), expected[i]) << cases[i].name;
            EXPECT_EQ(back->colorcount, 0u) << cases[i].name; // the palette is not the object's
        }
        ZVImage *fresh = FindImage(loaded, "new");
        ASSERT_NE(fresh, nullptr);
        // A picture that was never set must stay absent: the reader may not make an empty
        // representation for it.
        EXPECT_EQ(fresh->rep, nullptr);
        EXPECT_EQ(fresh->hot_x, 1);
        EXPECT_EQ(fresh->hot_y, 1);
        ZVImage *file = FindImage(loaded, "linked");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(Text(file->filename), "/nowhere/photo.png");
        // The compression and word-form bits were set by hand before writing, so zero here shows
        // they were dropped on the way through the file.
        EXPECT_EQ(file->flags & (kZVImageFlagCompressionMask | kZVImageFlagWordForm), 0u);
        if (version >= 2700)
        {
            ASSERT_EQ(file->colorcount, 1u);
            EXPECT_EQ(file->colors[0].green, 0x5678);
            EXPECT_EQ(file->slotbits, 0x2);
        }
        // Comparing whole files catches a field that is lost or changed on reading even when no
        // check here names it. It holds for both versions, since what the old format cannot carry
        // is missing from both files.
        EXPECT_EQ(Write(loaded), bytes); // what was read writes the same bytes
        ZVImage *turned = FindImage(loaded, "dressed");
        ASSERT_NE(turned, nullptr);
        // Angle and hot spot are checked before the version test because they belong to the part
        // of the record that both formats carry.
        EXPECT_EQ(turned->angle, 30);
        EXPECT_EQ(turned->hot_x, 4);
        EXPECT_EQ(turned->hot_y, 7);
        EXPECT_EQ(ImagePixels(turned), Pattern(8, 8, 5, 0));
        if (version < 2700)
            continue; // no extended section: the rest stays behind
        EXPECT_EQ(turned->resize_quality, kZVImageResizeBest);
        EXPECT_EQ(turned->centre.x, 2);
        EXPECT_EQ(turned->centre.height, 4);
        ASSERT_EQ(turned->colorcount, 2u);
        EXPECT_EQ(turned->slotbits, 0x5);
        EXPECT_EQ(turned->colors[1].blue, 0xFFFF);
        EXPECT_EQ(Text(turned->colornames[1]), "blue");
    }
    // Puts the global back to the version the other tests here expect when they write without
    // setting one.
    ZVStackFileVersion = 7000;
}

// An image given PNG data must keep those bytes unchanged through the file, rather than being
// decoded and stored in another form.
TEST_F(ImageControlTest, EncodedBytesKeepTheirFormat)
{
    ZVImage *image = PlaceImage("png", {0, 0, 6, 4});
    std::vector<uint32_t> pixels = Pattern(6, 4, 24, 0);
    ZVImageBitmap *bitmap = MakeBitmap(6, 4, pixels);
    ZVDataRef png = nullptr;
    ASSERT_TRUE(ZVImageBitmapEncodePNG(bitmap, png));
    ZVImageBitmapFree(bitmap);
    ZVImageData *data = nullptr;
    ASSERT_TRUE(ZVImageDataCreate(kZVImageCompressionPNG, data));
    // The image data gets its own copy of the bytes, so freeing it below leaves png intact for the
    // search in the written file.
    ASSERT_TRUE(ZVMemoryAllocateCopy(ZVDataGetBytePointer(png), ZVDataGetByteCount(png), data->data));
    data->data_length = ZVDataGetByteCount(png);
    ASSERT_TRUE(ZVImageInstallCompressed(image, data));
    // Freed straight after the install: the image has to hold what it needs by itself, since it is
    // written to the file and decoded later.
    ZVImageDataFree(data);
    std::vector<uint8_t> bytes = Write(stack);
    // The PNG bytes are in the file as they are.
    std::string file(bytes.begin(), bytes.end());
    // The string is built with an explicit length because PNG data contains zero bytes, and a
    // plain C string would end at the first of them and make the search nearly meaningless.
    EXPECT_NE(file.find(std::string(reinterpret_cast<const char *>(ZVDataGetBytePointer(png)), ZVDataGetByteCount(png))),
              std::string::npos);
    ZVValueRelease(png);
    ZVStack *loaded = nullptr;
    ASSERT_EQ(Read(bytes, loaded), kZVIOStatusNormal);
    ZVImage *back = FindImage(loaded, "png");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->flags & kZVImageFlagCompressionMask, uint32_t(kZVImageCompressionPNG));
    // PNG data comes back as an encoded representation. The plane, byte and word forms use the
    // compressed one instead, which is why other tests here check the kind or know the form before
    // they cast.
    EXPECT_EQ(back->rep->GetKind(), kZVImageRepKindEncoded);
    EXPECT_EQ(ImagePixels(back), pixels);
}

TEST_F(ImageControlTest, CutOrOverlongRecordsFailCleanly)
{
    ZVImage *image = PlaceImage("i", {0, 0, 9, 5});
    Hold(image, 9, 5, Pattern(9, 5, 3, 4));
    // Its own colours are read from the extended block and set aside until the picture is read:
    // a record cut in between leaves them there when the image is deleted.
    ZVMemoryNewArray(2, image->colors);
    ZVMemoryNewArray(2, image->colornames);
    // Only the second colour is given a value and a name. The name is a counted string, so a
    // failed read that forgot the colours set aside would leak it and the arrays.
    image->colors[1] = {0, 0, 0, 0xFFFF, 0};
    image->colornames[1] = Str("blue");
    image->colorcount = 2, image->slotbits = 0x3;
    ZVImage *bytes_image = PlaceImage("j", {0, 0, 20, 12});
    Hold(bytes_image, 20, 12, Pattern(20, 12, 200, 7));
    std::vector<uint8_t> bytes = Write(stack);
    // Every cut inside the records fails; none crashes or leaks (the sanitizers' build tells).
    for (size_t cut = 20; cut + 1 < bytes.size(); cut++)
    {
        std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + cut);
        ZVStack *loaded = nullptr;
        EXPECT_NE(Read(shorter, loaded), kZVIOStatusNormal) << cut;
    }
    // A length word past the end of the file: every 4-byte length field of the planes, mask and
    // data is found by its value and raised.
    const ZVImageData *data = static_cast<ZVCompressedImageRep *>(image->rep)->data;
    // The first plane's length and the mask's length are tried. The image was made with three
    // colours and clear pixels so that it is stored as planes with a mask and has both.
    for (uint32_t length : {data->plane_lengths[0], data->mask_length})
    {
        // Lengths are stored with the highest byte first, so 45 would be searched for as 00 00 00
        // 2D.
        const uint8_t field[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
        auto at = std::search(bytes.begin(), bytes.end(), field, field + 4);
        ASSERT_NE(at, bytes.end());
        std::vector<uint8_t> bad = bytes;
        // Replacing the highest byte makes the length at least 0x7F000000, about two thousand
        // million bytes, while it stays positive as a signed 32-bit number. The reader must refuse
        // it by comparing it with what is left of the file, as a check for negative lengths would
        // not catch it.
        bad[at - bytes.begin()] = 0x7F;
        ZVStack *loaded = nullptr;
        EXPECT_NE(Read(bad, loaded), kZVIOStatusNormal);
    }
}

// Format 2400 carries ink and blend level differently, so some combinations change on the way. Ink
// 29 at level 40 returns as it was, while ink 29 at level 50 returns as ink 18 with level 100.
TEST_F(ImageControlTest, BlendInkOfOldFormats)
{
    struct Case { uint8_t blend; uint8_t stored_ink; uint8_t ink; uint8_t level; };
    const Case cases[] = {{40, 188, 29, 40}, {50, 18, 18, 100}, {100, 128, 29, 100}};
    for (const Case &c : cases)
    {
        ZVImage *image = PlaceImage("b", {0, 0, 4, 4});
        image->ink = 29;
        image->blendlevel = c.blend;
        ZVStackFileVersion = 2400;
        std::vector<uint8_t> bytes = Write(stack);
        // Writing the old format changes the ink on the live object for a moment. Without the
        // restore, saving in an old format would alter the open stack.
        EXPECT_EQ(image->ink, 29); // restored after writing
        ZVStack *loaded = nullptr;
        ASSERT_EQ(Read(bytes, loaded), kZVIOStatusNormal);
        ZVImage *back = FindImage(loaded, "b");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->ink, c.ink) << int(c.blend);
        EXPECT_EQ(back->blendlevel, c.level) << int(c.blend);
        ZVStackFileVersion = 7000;
        // The image leaves the stack before it is deleted, so the stack keeps no pointer to it. It
        // also frees the name "b", so that FindImage in the next pass meets only the new image.
        ZVStackRemoveControl(stack, image);
        ZVObjectDelete(image);
    }
}

// An unlocked image grows or shrinks to its turned bounds while its centre stays put; a locked one
// keeps its rectangle.
TEST_F(ImageControlTest, RotationResizesAboutTheCentre)
{
    struct Case { uint32_t w, h; uint16_t angle; uint16_t rw, rh; int16_t x; };
    // The sizes pin the rounding, which may add a pixel: 50 turned by 90 degrees gives 51. For x,
    // the first centre is 200 + 100 / 2 = 250, and 250 - 51 / 2 is 224.5, rounded down to 224. At
    // 45 degrees the side is (100 + 50) x 0.707 = 106.07, rounded up to 107, and 250 - 53.5 gives
    // 196.
    const Case cases[] = {
        {100, 50, 90, 51, 100, 224}, {100, 50, 180, 100, 51, 200}, {100, 50, 270, 51, 101, 224},
        {100, 50, 45, 107, 107, 196}, {64, 64, 90, 64, 64, 200}, {64, 64, 180, 65, 65, 199},
    };
    for (const Case &c : cases)
    {
        ZVImage *image = PlaceImage("r", {int16_t(200), 200, uint16_t(c.w), uint16_t(c.h)});
        Hold(image, c.w, c.h, Pattern(c.w, c.h, 2, 0));
        // Setting the angle alone does not move the rectangle; ZVImageUpdateTransform works out
        // the new bounds from it.
        image->angle = c.angle;
        ZVImageUpdateTransform(image);
        EXPECT_EQ(image->rect.width, c.rw) << c.w << " at " << c.angle;
        EXPECT_EQ(image->rect.height, c.rh) << c.w << " at " << c.angle;
        EXPECT_EQ(image->rect.x, c.x) << c.w << " at " << c.angle;
        // lockLoc keeps the rectangle and scales the turned picture into it.
        image->rect = {0, 0, uint16_t(c.w), uint16_t(c.h)};
        image->flags |= kZVObjectFlagLockLocation;
        ZVImageUpdateTransform(image);
        EXPECT_EQ(image->rect.width, c.w);
        EXPECT_EQ(image->rect.height, c.h);
        // Even where the rectangle equals the picture's own size, as for 64 x 64 at 180 degrees,
        // the turn must still count as a transform, or the picture would be drawn unturned.
        EXPECT_TRUE(image->has_transform);
    }
}

// Draws the image whole into a white raster of w x h; the pixels as RGB hex.
std::string DrawToHex(ZVImage *image, uint32_t w, uint32_t h)
{
    std::vector<uint32_t> raster(w * h, 0xFFFFFFFF);
    {
        // The context draws straight into raster, with rows of w * 4 bytes. The inner block ends
        // the context's life before the pixels are read, so anything it does on destruction is
        // done by then.
        ZVGraphicsContext context(w, h, w * 4, raster.data(), false);
        context.SetInk(kZVInkSrcCopy);
        context.SetOpacity(255);
        ZVImageDrawPart(image, &context, {0, 0, image->rect.width, image->rect.height},
                        {0, 0, image->rect.width, image->rect.height});
    }
    std::string hex;
    for (uint32_t pixel : raster)
    {
        // The channels are taken out by accessor, so the hex is in red, green, blue order whatever
        // the layout of a pixel word, matching PIL's RGB bytes. Alpha is dropped: six digits a
        // pixel, 1536 for 16 x 16.
        uint8_t rgb[3] = {ZVPixelGetRed(pixel), ZVPixelGetGreen(pixel), ZVPixelGetBlue(pixel)};
        hex += Hex(rgb, 3);
    }
    return hex;
}

// Takes the source path, the operation and the canvas size, and prints one line of RGB hex. PIL's
// rotate turns counter-clockwise, so agreement on rot90 also fixes the direction of the control's
// angle. An operation without a branch, such as "none", leaves the picture as it is.
const char *const kTransformJudge = R"(
import sys
from PIL import Image
src = Image.open(sys.argv[1]).convert('RGB')
op, w, h = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
if op == 'fliph': out = src.transpose(Image.FLIP_LEFT_RIGHT)
elif op == 'flipv': out = src.transpose(Image.FLIP_TOP_BOTTOM)
elif op == 'rot90': out = src.rotate(90, expand=True)
elif op == 'rot180': out = src.rotate(180)
elif op == 'scale': out = src.resize((w, h), Image.NEAREST)
else: out = src
canvas = Image.new('RGB', (w, h), 'white')
canvas.paste(out, (0, 0))
print(canvas.tobytes().hex())
)";

// The control and PIL get the same PNG, and their results are compared channel by channel.
TEST_F(ImageControlTest, DrawsTransformsAsPILDoes)
{
    const uint32_t n = 16;
    std::vector<uint32_t> pixels(n * n);
    // Red grows by 16 a column and green by 16 a row, so no two pixels are alike and a flip or
    // turn the wrong way shows. Blue wraps at 256: pixel 37 gives 259, stored as 3.
    for (uint32_t i = 0; i < n * n; i++)
        pixels[i] = ZVPixelCompose(255, uint8_t((i % n) * 16), uint8_t((i / n) * 16), uint8_t(i * 7));
    ZVImageBitmap *bitmap = MakeBitmap(n, n, pixels);
    ZVDataRef png = nullptr;
    ASSERT_TRUE(ZVImageBitmapEncodePNG(bitmap, png));
    ZVImageBitmapFree(bitmap);
    std::string source = ::testing::TempDir() + "zv_image_draw_source.png";
    WriteFile(source, std::string(reinterpret_cast<const char *>(ZVDataGetBytePointer(png)), ZVDataGetByteCount(png)));

    struct Case { const char *op; uint8_t flips; uint16_t angle; uint16_t w, h; };
    // The picture is square, so a quarter turn fills its locked rectangle exactly with no scaling.
    // The last case stretches only the width, 48 x 16, which would expose swapped axes.
    const Case cases[] = {
        {"none", 0, 0, n, n}, {"fliph", kZVImageFlipHorizontal, 0, n, n}, {"flipv", kZVImageFlipVertical, 0, n, n},
        {"rot90", 0, 90, n, n}, {"scale", 0, 0, 2 * n, 2 * n}, {"scale", 0, 0, 3 * n, n},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.op);
        ZVImage *image = PlaceImage("d", {0, 0, c.w, c.h});
        ZVImageRep *rep = nullptr;
        ASSERT_TRUE(ZVImageRepCreateEncoded(ZVDataGetBytePointer(png), ZVDataGetByteCount(png), rep));
        ZVImageSetRep(image, rep);
        // Gives up the test's own reference; the image holds the representation from here on and
        // still draws from it below.
        ZVImageRepRelease(rep);
        image->flips = c.flips;
        image->angle = c.angle;
        // Without the lock the control could take the picture's own size instead of the case's,
        // and the scaling cases would scale nothing.
        image->flags |= kZVObjectFlagLockLocation;
        std::string drawn = DrawToHex(image, c.w, c.h);
        std::vector<std::string> judged =
            RunPython(kTransformJudge, {source, c.op, std::to_string(c.w), std::to_string(c.h)});
        ASSERT_EQ(judged.size(), 1u);
        ASSERT_EQ(judged[0].size(), drawn.size());
        uint32_t worst = 0;
        // Each step of two digits is one channel. Keeping only the largest difference gives a
        // single check for the picture instead of one for each channel.
        for (size_t i = 0; i < drawn.size(); i += 2)
        {
            int a = std::stoi(drawn.substr(i, 2), nullptr, 16), b = std::stoi(judged[0].substr(i, 2), nullptr, 16);
            worst = std::max<uint32_t>(worst, uint32_t(std::abs(a - b)));
        }
        // A difference of up to 2 in 255 leaves room for rounding, while a misplaced pixel differs
        // by 16 or more in red or green.
        EXPECT_LE(worst, 2u);
        ZVStackRemoveControl(stack, image);
        ZVObjectDelete(image);
    }
    ZVValueRelease(png);
}

TEST_F(ImageControlTest, GravityKeepsTheAspectRatioWhenAsked)
{
    ZVImage *image = PlaceImage("g", {0, 0, 8, 4});
    Hold(image, 8, 4, std::vector<uint32_t>(32, 0xFFFF0000));
    struct Case { uint32_t gravity; uint32_t red; };
    // Into a 16 x 16 box: resize covers it all, resizeAspect a 16 x 8 band, resizeAspectFill it all.
    const Case cases[] = {{10, 256}, {11, 128}, {12, 256}, {9, 32}, {5, 32}};
    // The counts follow from the 8 x 4 picture: a 16 x 8 band is 128 pixels, the whole box 256,
    // and the gravities that do not scale leave 8 x 4 = 32. Filling the box at the picture's ratio
    // needs 32 x 16, of which the box shows 256 pixels.
    for (const Case &c : cases)
    {
        std::vector<uint32_t> raster(16 * 16, 0xFFFFFFFF);
        {
            ZVGraphicsContext context(16, 16, 64, raster.data(), false);
            context.SetInk(kZVInkSrcCopy);
            ZVImageDrawWithGravity(image, &context, {0, 0, 16, 16}, c.gravity);
        }
        uint32_t red = 0;
        // The mask drops alpha, so only the colour decides. Untouched white pixels are not
        // counted.
        for (uint32_t pixel : raster)
            red += (pixel & 0xFFFFFF) == 0xFF0000;
        EXPECT_EQ(red, c.red) << c.gravity;
        if (c.gravity == 11)
            EXPECT_EQ(raster[4 * 16] & 0xFFFFFF, 0xFF0000u); // the band is centred: rows 4 to 11
    }
}

// Frame i is filled with palette entry i: black, red, green, blue. The palette is padded to 256
// entries, 12 + 756 = 768 numbers. A duration of 40 ms suits GIF, which counts in hundredths of a
// second, and loop=0 asks for endless repeats.
const char *const kAnimationMaker = R"(
from PIL import Image
import io
frames = [Image.new('P', (4, 4), i) for i in range(4)]
for i, f in enumerate(frames):
    f.putpalette([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255] + [0] * 756)
out = io.BytesIO()
frames[0].save(out, 'GIF', save_all=True, append_images=frames[1:], duration=40, loop=0, disposal=1)
print(out.getvalue().hex())
)";

TEST_F(ImageControlTest, AnimationRepeatsAndRunsBackAndForth)
{
    std::vector<std::string> made = RunPython(kAnimationMaker);
    ASSERT_EQ(made.size(), 1u);
    std::vector<uint8_t> gif;
    for (size_t i = 0; i + 1 < made[0].size(); i += 2)
        gif.push_back(uint8_t(std::stoi(made[0].substr(i, 2), nullptr, 16)));
    struct Case { int16_t repeats; bool palindrome; const char *frames; };
    // A count of -1 repeats without end. Running back and forth, the end frames are not shown
    // twice: 3 is followed by 2, and 0 by 1. With a count of 1 the palindrome stops at frame 3 and
    // never turns back.
    const Case cases[] = {
        {-1, false, "012301230"},
        {2, false, "012301233"}, // two passes, then the last frame stays
        {-1, true, "012321012"},
        {1, true, "012333333"},
    };
    for (const Case &c : cases)
    {
        ZVImage *image = PlaceImage("a", {0, 0, 4, 4});
        ZVImageRep *rep = nullptr;
        ASSERT_TRUE(ZVImageRepCreateEncoded(gif.data(), uint32_t(gif.size()), rep));
        ZVImageSetRep(image, rep);
        ZVImageRepRelease(rep);
        // The GIF itself asks for endless repeats, yet the counted cases must stop, so the
        // control's own count has to win. Flag and count are set before ZVImageFitToRep, which
        // copies the count into remaining_repeats.
        image->flags |= kZVImageFlagRepeatCount;
        image->repeat_count = c.repeats;
        if (c.palindrome)
            image->flags |= kZVImageFlagPalindrome;
        ASSERT_EQ(ZVImageFitToRep(image), 4u);
        EXPECT_TRUE(image->animation_due);
        EXPECT_EQ(image->remaining_repeats, c.repeats);
        std::string seen;
        for (int step = 0; step < 9; step++)
        {
            // The frame is noted before advancing, so the string begins with the frame shown at
            // the start, and nine steps are enough to see a second pass begin or the last frame
            // stay.
            seen += char('0' + image->current_frame);
            ZVImageAdvanceFrame(image);
        }
        EXPECT_EQ(seen, c.frames) << c.repeats << (c.palindrome ? " palindrome" : "");
        // Each frame is the colour PIL gave it.
        ZVImageDrawableFrame frame = {};
        // Frame 2 is palette entry 2, green. The locked frame must be given back with the same
        // index before the image is deleted.
        ASSERT_TRUE(image->rep->LockDrawableFrame(2, 1.0f, frame));
        uint32_t pixel = 0;
        ZVGfxImageGetPixel(frame.image, 1, 1, pixel);
        EXPECT_EQ(pixel, 0xFF00FF00u);
        EXPECT_EQ(frame.duration, 40u);
        image->rep->UnlockDrawableFrame(2, frame);
        ZVStackRemoveControl(stack, image);
        ZVObjectDelete(image);
    }
    // One frame never animates.
    ZVImage *still = PlaceImage("s", {0, 0, 3, 3});
    Hold(still, 3, 3, Pattern(3, 3, 2, 0));
    EXPECT_EQ(ZVImageFitToRep(still), 1u);
    EXPECT_FALSE(still->animation_due);
}

// Whether a point hits the image depends on the alpha of the pixel under it, and the shape is a
// mask only if some pixels are not opaque.
TEST_F(ImageControlTest, HitsAndShapeFollowThePixels)
{
    // Left half opaque, right half clear.
    std::vector<uint32_t> pixels(8 * 4);
    for (uint32_t i = 0; i < pixels.size(); i++)
        pixels[i] = i % 8 < 4 ? 0xFF0000FF : 0;
    ZVImage *image = PlaceImage("h", {100, 50, 8, 4});
    Hold(image, 8, 4, pixels);
    struct Case { ZVRectangle probe; bool hit; };
    // The image covers x 100 to 107, so x 101 is column 1, opaque, and x 106 is column 6, clear.
    // The 3 x 3 probe lies wholly over clear columns 5 to 7 and still hits.
    const Case cases[] = {
        {{101, 51, 1, 1}, true},   // an opaque pixel
        {{106, 51, 1, 1}, false},  // a clear one
        {{105, 50, 3, 3}, true},   // larger than a point: the rectangle counts
        {{120, 51, 1, 1}, false},  // outside
    };
    for (const Case &c : cases)
        EXPECT_EQ(image->maskrecthit(c.probe), c.hit) << c.probe.x;
    // Flipped, the clear half is on the left.
    image->flips = kZVImageFlipHorizontal;
    // The transform must be brought up to date after flips changes, so that the hit test sees the
    // mirrored pixels: column 1 now shows what was column 6.
    ZVImageUpdateTransform(image);
    EXPECT_FALSE(image->maskrecthit({101, 51, 1, 1}));
    EXPECT_TRUE(image->maskrecthit({106, 51, 1, 1}));

    ZVObjectShape shape;
    ASSERT_TRUE(image->getshape(shape));
    ASSERT_EQ(shape.type, kZVObjectShapeMask);
    EXPECT_EQ(shape.origin.x, 100);
    EXPECT_EQ(ZVPixelGetAlpha(ZVImageBitmapGetPixel(shape.mask, 6, 1)), 0);
    // Each shape obtained is released before the picture under it is replaced, since a mask may
    // belong to the image.
    image->releaseshape(shape);
    // An opaque image is its rectangle, though the bitmap was looked at.
    Hold(image, 8, 4, std::vector<uint32_t>(32, 0xFF00FF00));
    ASSERT_TRUE(image->getshape(shape));
    EXPECT_EQ(shape.type, kZVObjectShapeRectangle);
    EXPECT_EQ(shape.bounds.width, 8);
    image->releaseshape(shape);
}

TEST_F(ImageControlTest, BrowseClicksOnClearPixelsAreReleases)
{
    // The fixture's stack and card are replaced by ones that record the messages they hear, so
    // this must come before PlaceImage.
    stack = MakeStack<ListeningStack>("Clicks", 1);
    card = ZVStackGetCardByNumber(stack, 1);
    std::vector<uint32_t> pixels(8 * 4);
    for (uint32_t i = 0; i < pixels.size(); i++)
        pixels[i] = i % 8 < 4 ? 0xFF0000FF : 0;
    ZVImage *image = PlaceImage("c", {100, 50, 8, 4});
    Hold(image, 8, 4, pixels);
    struct Case { int16_t x; uint16_t button; bool released; const char *heard; };
    // The press always sends mouseDown, even over a clear pixel; only the message at the end
    // differs. It is mouseRelease when the pixel is clear or when the caller passes released as
    // true, as the third case shows over an opaque pixel.
    const Case cases[] = {
        {101, 1, false, "Clicks:mouseDown,Clicks:mouseUp"},
        {106, 1, false, "Clicks:mouseDown,Clicks:mouseRelease"},
        {101, 1, true, "Clicks:mouseDown,Clicks:mouseRelease"},
        {101, 3, false, "Clicks:mouseDown,Clicks:mouseUp"},
    };
    for (const Case &c : cases)
    {
        Heard().clear();
        image->mx = c.x, image->my = 51;
        EXPECT_TRUE(image->mousedown(c.button));
        EXPECT_FALSE(image->mousedown(c.button)); // a button is already down
        EXPECT_TRUE(image->mouseup(c.button, c.released));
        // The button is already up, so the call is refused. Had it sent a message again, the list
        // compared below would be longer.
        EXPECT_FALSE(image->mouseup(c.button, c.released));
        std::string heard;
        for (const std::string &message : Heard())
            heard += (heard.empty() ? "" : ",") + message;
        EXPECT_EQ(heard, c.heard) << c.x << " " << c.button;
    }
}

TEST_F(ImageControlTest, PropertiesFromScripts)
{
    ZVImage *image = PlaceImage("Logo", {10, 20, 30, 40});
    Hold(image, 30, 40, Pattern(30, 40, 4, 0));
    // Turned a quarter: the rectangle is the turned bounds, 40 by 30.
    ZVImage *turned = PlaceImage("Turned", {0, 0, 30, 40});
    Hold(turned, 30, 40, Pattern(30, 40, 4, 0));
    // As the rectangle is not locked, the update gives the control its turned bounds before the
    // scripts read them.
    turned->angle = 90;
    ZVImageUpdateTransform(turned);
    // The scripts run in order on the same two images, so later rows see what earlier ones set.
    // Setting the rectangle of the turned image has no lasting effect on its width, 40, until
    // lockloc is true, after which the 50 stays.
    const struct { const char *body, *expected; } cases[] = {
        {"put the name of image 1", "image \"Logo\""},
        {"put the width of image \"Logo\" & \",\" & the height of image 1", "30,40"},
        {"put the rect of image 1", "10,20,40,60"},
        {"set the rect of image 1 to \"0,0,60,80\"\nput the width of image 1", "60"},
        {"put the number of images", "2"},
        {"set the visible of image 1 to false\nput the visible of image 1", "false"},
        {"set the invisible of image 1 to false\nput the visible of image 1", "true"},
        {"put the short name of image 3", "error"},
        {"set the rect of image \"Turned\" to \"0,0,50,50\"\nput the width of image \"Turned\"", "40"},
        {"set the lockloc of image \"Turned\" to true\nset the rect of image \"Turned\" to \"0,0,50,50\"\n"
         "put the width of image \"Turned\"", "50"},
    };
    for (const auto &c : cases)
    {
        std::string got = Run(c.body);
        // Only the start of the answer is compared, so "error" matches whatever text follows it.
        EXPECT_EQ(got.substr(0, strlen(c.expected)), c.expected) << c.body;
    }
}

TEST_F(ImageControlTest, APicturesBytesAreSharedWithTheValueTheyCameIn)
{
    // A large file's bytes are held once: the image keeps the value itself, and its text is that
    // value again, whether the value is put into the image or set as its text.
    std::vector<uint32_t> pixels = Pattern(6, 4, 24, 0);
    ZVImageBitmap *bitmap = MakeBitmap(6, 4, pixels);
    ZVDataRef png = nullptr;
    ASSERT_TRUE(ZVImageBitmapEncodePNG(bitmap, png));
    ZVImageBitmapFree(bitmap);
    ZVVariable *given = nullptr, *back = nullptr;
    ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString("gPicture"), given));
    ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString("gBack"), back));
    // The global now holds the value too, so the scripts reach the same bytes that png points to.
    ASSERT_TRUE(ZVVariableSetValue(given, png));
    const char *stores[] = {"put gPicture into image \"I\"", "set the text of image \"I\" to gPicture"};
    for (const char *store : stores)
    {
        SCOPED_TRACE(store);
        ZVImage *image = PlaceImage("I", {0, 0, 6, 4});
        // One script stores the picture, reads its text back into gBack and answers with the
        // compression, so the result also shows that the bytes were recognised as PNG.
        EXPECT_EQ(Run(std::string("global gPicture, gBack\n") + store +
                      "\nput the text of image \"I\" into gBack\nput the paintCompression of image \"I\""),
                  "png");
        ZVValueRef text = ZVVariableGetValue(back);
        ASSERT_EQ(ZVValueGetTypeCode(text), kZVValueTypeCodeData);
        // Equal addresses prove that the bytes are shared; comparing contents would pass for a
        // copy as well.
        EXPECT_EQ(ZVDataGetBytePointer(reinterpret_cast<ZVDataRef>(text)), ZVDataGetBytePointer(png));
        EXPECT_EQ(ImagePixels(image), pixels);
        // Emptied so that the next pass cannot succeed on the value left by this one.
        ASSERT_TRUE(ZVVariableSetValue(back, ZVEmptyData));
        ZVStackRemoveControl(stack, image);
        ZVObjectDelete(image);
    }
    ZVValueRelease(png);
}

TEST_F(ImageControlTest, AnImagesTextSharesTheBytesItHolds)
{
    // The text of an image that holds its own record, or the code the paint compression made of
    // a bitmap, is the image's own bytes however it is read: a large picture is not copied for
    // its text, and the text reads as it did.
    std::vector<uint32_t> halves = Pattern(6, 4, 24, 0);
    // Keeps the colour and sets alpha to 128, neither clear nor opaque. A mask cannot express
    // that, so this bitmap is coded as PNG and takes the encoded branch below.
    for (uint32_t &pixel : halves)
        pixel = (pixel & 0x00FFFFFF) | 0x80000000;
    struct Case
    {
        const char *what;
        uint32_t w, h;
        std::vector<uint32_t> pixels;
    };
    const Case cases[] = {
        {"words", 30, 20, Pattern(30, 20, 700, 9)},
        {"bytes", 20, 12, Pattern(20, 12, 200, 7)},
        {"planes", 9, 5, Pattern(9, 5, 3, 0)},
        {"png of partial alpha", 6, 4, halves},
    };
    ZVVariable *back = nullptr;
    ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString("gBack"), back));
    const char *reads[] = {"put the text of image \"I\" into gBack", "put image \"I\" into gBack",
                           "put image 1 into gBack"};
    for (const Case &c : cases)
    {
        ZVImage *image = PlaceImage("I", {0, 0, uint16_t(c.w), uint16_t(c.h)});
        ZVImageBitmap *bitmap = MakeBitmap(c.w, c.h, c.pixels);
        ASSERT_TRUE(ZVImageSetBitmap(image, bitmap, false));
        // The bitmap can go at once because the image keeps its coded form, not the bitmap itself.
        ZVImageBitmapFree(bitmap);
        const uint8_t *held = nullptr;
        uint32_t length = 0;
        // Finds where the image keeps its bytes, as each form stores them elsewhere: the encoded
        // representation directly, the byte and word forms in data, and the plane form in
        // planes[0] with data null.
        if (image->rep->GetKind() == kZVImageRepKindEncoded)
        {
            held = static_cast<ZVEncodedImageRep *>(image->rep)->bytes;
            length = static_cast<ZVEncodedImageRep *>(image->rep)->length;
        }
        else
        {
            const ZVImageData *data = static_cast<ZVCompressedImageRep *>(image->rep)->data;
            held = data->data != nullptr ? data->data : data->planes[0];
            length = data->data != nullptr ? data->data_length : data->plane_lengths[0];
        }
        // A copy is needed because held may no longer be valid once the image is deleted, and the
        // last comparison comes after that.
        std::vector<uint8_t> bytes(held, held + length);
        std::vector<uint32_t> shown = ImagePixels(image);
        for (const char *read : reads)
        {
            SCOPED_TRACE(std::string(c.what) + ": " + read);
            Run(std::string("global gBack\n") + read);
            ZVValueRef text = ZVVariableGetValue(back);
            ASSERT_EQ(ZVValueGetTypeCode(text), kZVValueTypeCodeData);
            ZVDataRef got = reinterpret_cast<ZVDataRef>(text);
            // The address must match for every way of reading, which rules out a copy; the
            // comparison after it confirms that the length is right too.
            EXPECT_EQ(ZVDataGetBytePointer(got), held);
            EXPECT_EQ(std::vector<uint8_t>(ZVDataGetBytePointer(got), ZVDataGetBytePointer(got) + ZVDataGetByteCount(got)),
                      bytes);
        }
        // The text outlives the image, and the image's pixels stay as they were.
        EXPECT_EQ(ImagePixels(image), shown);
        // Deleting the image while gBack still holds its text checks ownership: the bytes must
        // live as long as their last holder, not as long as the image.
        ZVStackRemoveControl(stack, image);
        ZVObjectDelete(image);
        ZVValueRef text = ZVVariableGetValue(back);
        EXPECT_EQ(std::vector<uint8_t>(ZVDataGetBytePointer(reinterpret_cast<ZVDataRef>(text)),
                                       ZVDataGetBytePointer(reinterpret_cast<ZVDataRef>(text)) + length),
                  bytes);
        // Drops the last text so that the next case starts with an empty variable and its bytes
        // are freed.
        ASSERT_TRUE(ZVVariableSetValue(back, ZVEmptyData));
    }
}
} // namespace
