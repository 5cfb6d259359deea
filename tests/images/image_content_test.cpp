// What an image shows, from scripts: pictures imported through the decoders from files that
// ImageMagick's convert writes (PIL gives the pixels they must show), exports in every format
// code read back by PIL, the image's own properties, the picture-size reader of stored
// pictures, and snapshots of objects (and of the screen, where there is none here).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "controls/button/button.h"
#include "stacks/control_draw.h"
#include "stacks/control_factory.h"
#include "system/secure_mode.h"
#include "system/stream.h"
#include "images/image_content.h"
#include "images/image_transform.h"
#include "images/image_fixture.h"
#include "objects/object_shapes.h"
#include "support/python_judge.h"

using namespace imagetest;

namespace
{
// Shared ground for the tests below: each gets its own folder, its own template objects and a copy
// of the two global settings that tests overwrite. SetUp and TearDown run around every test, so
// nothing written to the folder or set in those two globals reaches the next one.
class ImageContentTest : public ImageControlTest
{
protected:
    // Absolute path without a trailing slash, so the tests join names as folder + "/name". It is
    // also passed to the Python scripts as an argument.
    std::string folder;

    void SetUp() override
    {
        // The base runs first because the stack and card resized below come from it.
        ImageControlTest::SetUp();
        char name[] = "/tmp/zv_image_content_XXXXXX";
        // mkdtemp replaces the six X characters in place, which is why the name is a writable
        // array and is copied to folder only afterwards.
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        // Both globals are read before a test body can assign them; TearDown writes these values
        // back.
        saved_compression = ZVPaintCompression;
        saved_quality = ZVJpegQuality;
        // New images and buttons are copies of their templates.
        ZVTemplateImage = ZVImageConstruct();
        ZVTemplateButton = ZVButtonNew();
        // The card's size matters to the snapshot test: an image imported at the centre of 200 x
        // 100 must report the location 100,50.
        stack->rect = card->rect = {0, 0, 200, 100};
    }
    void TearDown() override
    {
        // The templates made in SetUp belong to this fixture. They are deleted and their globals
        // cleared before the base is torn down, so no later code finds a pointer to a deleted
        // object.
        ZVControlDelete(ZVTemplateImage);
        ZVControlDelete(ZVTemplateButton);
        ZVTemplateImage = ZVTemplateButton = nullptr;
        ZVPaintCompression = saved_compression;
        ZVJpegQuality = saved_quality;
        // Removes whatever the scripts, convert and the engine left there, so single tests need
        // not delete their files. The quotes keep the path one shell word.
        std::system(("rm -rf '" + folder + "'").c_str());
        ImageControlTest::TearDown();
    }
    uint16_t saved_compression = 0, saved_quality = 0;

    // Opens every control of the stack, as a shown card would.
    void OpenControls()
    {
        // The controls form a ring, so the walk ends on meeting the first one again rather than on
        // null. The body runs before that test, so the stack must hold at least one control.
        ZVObject *control = stack->controls;
        do
        {
            // Skipping controls that are already open lets a test call this again after creating
            // more objects: the export test does so to open only what it added since the first
            // call.
            if (control->opened == 0)
                control->open();
            control = static_cast<ZVObject *>(control->next);
        } while (control != stack->controls);
    }
};

// Writes a 6 x 4 picture of four colours in each format with convert, and prints per file its
// name and the base64 of the ARGB bytes PIL reads (convert reads back the forms PIL cannot).
const char *const kImportFixtures = R"PY(
import base64, subprocess, sys
from PIL import Image
folder = sys.argv[1]
colours = [(255, 0, 0), (0, 128, 255), (20, 200, 40), (250, 250, 250)]
src = Image.new("RGB", (6, 4))
src.putdata([colours[(x // 2 + y) % 4] for y in range(4) for x in range(6)])
src.save(folder + "/pic.png")
bw = src.convert("L").point(lambda v: 255 if v > 128 else 0).convert("1")
bw.save(folder + "/pic_bw.png")
jobs = [("pic.gif", "pic.png"), ("pic.bmp", "pic.png"), ("pic.ppm", "pic.png"), ("pic.pgm", "pic.png"),
        ("pic.xpm", "pic.png"), ("pic.xwd", "pic.png"), ("pic.xbm", "pic_bw.png"), ("pic.pbm", "pic_bw.png"),
        ("pic.tif", "pic.png")]
for out, inp in jobs:
    subprocess.run(["/usr/bin/convert", folder + "/" + inp, folder + "/" + out], check=True)
for name in ["pic.png", "pic.gif", "pic.bmp", "pic.ppm", "pic.pgm", "pic.xpm", "pic.xwd", "pic.xbm", "pic.pbm"]:
    path = folder + "/" + name
    if name.endswith(".xwd") or name.endswith(".xpm"):
        path = folder + "/back.png"
        subprocess.run(["/usr/bin/convert", folder + "/" + name, path], check=True)
    image = Image.open(path).convert("RGBA")
    argb = b"".join(bytes([a, r, g, b]) for (r, g, b, a) in image.getdata())
    print(name, image.size[0], image.size[1], base64.b64encode(argb).decode())
)PY";

TEST_F(ImageContentTest, ImportPaintDecodesAsPILReads)
{
    // Fixes what the table of kept forms expects: with run-length chosen, the BMP and XPM pictures
    // report "rle", while PNG and GIF report their own format.
    ZVPaintCompression = kZVPaintCompressionRLE;
    std::vector<std::string> lines = RunPython(kImportFixtures, {folder});
    // Ten files exist by now but nine are reported: the script writes pic.tif without printing it,
    // as it serves only the failure check at the end.
    ASSERT_EQ(lines.size(), 9u);
    for (const std::string &line : lines)
    {
        // A picture is 6 * 4 pixels of 4 bytes, 96 bytes, which is 128 base64 characters, so 255
        // leaves ample room. The widths in the sscanf format are one less than the arrays, for the
        // closing null.
        char name[32], expected[256];
        int w = 0, h = 0;
        ASSERT_EQ(sscanf(line.c_str(), "%31s %d %d %255s", name, &w, &h, expected), 4) << line;
        std::string path = folder + "/" + name;
        // The new image is addressed by the current number of images, since an import adds it as
        // the last one. The images pile up over the loop, which the final count relies on.
        std::string got = Run("import paint from file \"" + path + "\"\nput the number of images into n\n"
                              "put the short name of image n & \",\" & the width of image n & \",\" & "
                              "the height of image n & \",\" & base64Encode(the imagedata of image n)");
        // Python's b64encode writes no line breaks, so any in the engine's base64 text are dropped
        // before the two are compared.
        got.erase(std::remove(got.begin(), got.end(), '\n'), got.end());
        // The image takes the file's name, or the name inside an XBM.
        std::string title = std::string(name) == "pic.xbm" ? "pic" : name;
        EXPECT_EQ(got, title + "," + std::to_string(w) + "," + std::to_string(h) + "," + expected) << name;
    }
    // Kept as their bytes or decoded and stored by the paint compression (run-length here).
    const struct { const char *name, *compression; } kept[] = {
        {"pic.png", "png"}, {"pic.gif", "gif"}, {"pic.bmp", "rle"}, {"pic.xpm", "rle"}};
    // These images are found by the short names they took on import, so the loop above must have
    // run first.
    for (const auto &k : kept)
        EXPECT_EQ(Run(std::string("put the paintcompression of image \"") + k.name + "\""), k.compression) << k.name;
    // A format no decoder reads, and a file that is not there.
    EXPECT_EQ(Run("import paint from file \"" + folder + "/pic.tif\""), "error 263");
    // A missing file gives 262, a file that opens but cannot be decoded 263; the two must stay
    // distinct.
    EXPECT_EQ(Run("import paint from file \"" + folder + "/none.png\""), "error 262");
    // Nine imports succeeded and two failed, so a count of nine shows that a failed import leaves
    // no empty image behind.
    EXPECT_EQ(Run("put the number of images"), "9");
}

TEST_F(ImageContentTest, ImportWithAMaskOfAnotherSizeFails)
{
    // Plain-text PBM files: the format, width and height, then one digit per pixel. The picture
    // and its mask are both 2 x 2, while big.pbm is 3 x 1 and so fits neither side of the picture.
    WriteFile(folder + "/a.pbm", "P1\n2 2\n0 1\n1 0\n");
    WriteFile(folder + "/m.pbm", "P1\n2 2\n0 0\n1 1\n");
    WriteFile(folder + "/big.pbm", "P1\n3 1\n0 0 0\n");
    // The mask's black pixels keep theirs; its white ones clear them.
    EXPECT_EQ(Run("import paint from file \"" + folder + "/a.pbm\" with mask \"" + folder +
                  "/m.pbm\"\nput base64Encode(the alphadata of image \"a.pbm\")"),
              "//8AAA==");
    EXPECT_EQ(Run("import paint from file \"" + folder + "/a.pbm\" with mask \"" + folder + "/big.pbm\""),
              "error 263");
    // Only the first import counts: the picture itself could be read in the second, yet the mask's
    // failure must keep the image from being created.
    EXPECT_EQ(Run("put the number of images"), "1");
}

// Reads each file the engine wrote and prints its name, mode, size and the largest and the mean
// difference of a channel from the source picture (alpha compared where the format keeps it);
// a JPEG is compared with PIL's own JPEG of the source at quality 100, colour subsampled.
const char *const kExportJudge = R"PY(
import sys
from PIL import Image
source = Image.open(sys.argv[1]).convert("RGBA")
for path in sys.argv[2:]:
    image = Image.open(path)
    mode = image.mode
    rgba = image.convert("RGBA")
    reference = source
    if path.endswith(".jpg"):
        source.convert("RGB").save(path + ".pil.jpg", quality=100, subsampling=2)
        reference = Image.open(path + ".pil.jpg").convert("RGBA")
    channels = 4 if mode in ("RGBA", "P", "LA") else 3
    diffs = [abs(a[i] - b[i]) for (a, b) in zip(rgba.getdata(), reference.getdata()) for i in range(channels)]
    print(path.split("/")[-1], mode, "%dx%d" % image.size, max(diffs), sum(diffs) // len(diffs))
)PY";

TEST_F(ImageContentTest, ExportWritesEveryFormatPILReadsBack)
{
    ZVPaintCompression = kZVPaintCompressionPNG;
    // The judge saves its own JPEG at quality 100, so the engine must use the same for the small
    // tolerances to hold.
    ZVJpegQuality = 100;
    // Run here for the pic.png it writes; of its printed lines only the count is used, as a sign
    // that it finished.
    std::vector<std::string> made = RunPython(kImportFixtures, {folder});
    ASSERT_EQ(made.size(), 9u);
    ASSERT_EQ(Run("import paint from file \"" + folder + "/pic.png\""), "");
    // An export needs an open object; the button further down shows the error a closed one gives.
    OpenControls();
    // most and mean are the largest and the average channel difference allowed. Both are 0 for the
    // lossless forms; two JPEG coders may round differently, so JPEG gets 8 and 2.
    struct Case { const char *as, *file; int most, mean; };
    // The judge picks its JPEG reference by the ending .jpg, so that ending must stay. The names
    // must also fit the 31 characters read back below.
    const Case cases[] = {
        {"PNG", "out.png", 0, 0}, {"GIF", "out.gif", 0, 0}, {"BMP", "out.bmp", 0, 0},
        {"JPEG", "out.jpg", 8, 2}, {"paint", "out.ppm", 0, 0}, {"xwd", "out_xwd.ppm", 0, 0},
    };
    std::vector<std::string> files;
    for (const Case &c : cases)
    {
        std::string path = folder + "/" + c.file;
        EXPECT_EQ(Run(std::string("export image 1 to file \"") + path + "\" as " + c.as), "") << c.as;
        files.push_back(path);
    }
    // The judge takes its first argument as the reference and prints nothing for it. Hence one
    // line fewer than files, with judged[i] belonging to cases[i].
    files.insert(files.begin(), folder + "/pic.png");
    std::vector<std::string> judged = RunPython(kExportJudge, files);
    ASSERT_EQ(judged.size(), files.size() - 1);
    for (size_t i = 0; i < judged.size(); i++)
    {
        char name[32], mode[8], size[16];
        // Starting at -1 keeps a real difference of 0 apart from a value that was never read.
        int most = -1, mean = -1;
        ASSERT_EQ(sscanf(judged[i].c_str(), "%31s %7s %15s %d %d", name, mode, size, &most, &mean), 5) << judged[i];
        EXPECT_STREQ(size, "6x4") << name;
        EXPECT_LE(most, cases[i].most) << name << " " << mode;
        EXPECT_LE(mean, cases[i].mean) << name << " " << mode;
    }
    // The raw rows are the image data itself; into a container and back through the text.
    EXPECT_EQ(Run("export image 1 to x as raw\nput base64Encode(x) is base64Encode(the imagedata of image 1)"), "true");
    // Four bytes a pixel without padding: 6 * 4 * 4 = 96.
    EXPECT_EQ(Run("export image 1 to x as rgba\nput the length of x"), "96");
    // Setting an image's text to PNG bytes must give the same pixels, be recognised as png and
    // hand back the identical bytes, so the stored data is not coded anew.
    EXPECT_EQ(Run("export image 1 to x as PNG\ncreate image \"copy\"\nset the text of image \"copy\" to x\n"
                  "put (base64Encode(the imagedata of image \"copy\") is base64Encode(the imagedata of image 1)) & \",\" & "
                  "the paintcompression of image \"copy\" & \",\" & (base64Encode(the text of image \"copy\") is "
                  "base64Encode(x))"),
              "true,png,true");
    // Not open, then not an image.
    EXPECT_EQ(Run("create button \"b\"\nexport button \"b\" to file \"" + folder + "/b.png\" as PNG"), "error 191");
    // Opens the button just created, so the second attempt gets past the check for an open object
    // and fails on the kind of object instead: 192 in place of 191.
    OpenControls();
    EXPECT_EQ(Run("export button \"b\" to file \"" + folder + "/b.png\" as PNG"), "error 192");
}

TEST_F(ImageContentTest, ExportWithMaskAndPaletteKeepsTransparency)
{
    ZVImage *image = PlaceImage("clear", {0, 0, 4, 2});
    // Three opaque colours and three fully transparent pixels, so the palette of four leaves room
    // for the transparency beside red, green and blue.
    Hold(image, 4, 2, {0xFFFF0000, 0, 0xFF00FF00, 0, 0xFF0000FF, 0xFFFF0000, 0, 0xFF00FF00});
    image->open();
    std::string png = folder + "/p.png", mask = folder + "/m.pbm";
    // One command writes two files: the picture, and its transparency as a separate one-bit mask.
    // The judge checks that both tell the same story pixel by pixel.
    EXPECT_EQ(Run("export image 1 to file \"" + png + "\" with mask \"" + mask + "\" as PNG with 4 color palette"), "");
    const char *judge = R"PY(
import sys
from PIL import Image
p = Image.open(sys.argv[1])
print(p.mode, [a for (r, g, b, a) in p.convert("RGBA").getdata()])
m = Image.open(sys.argv[2])
print(m.mode, list(m.getdata()))
)PY";
    std::vector<std::string> lines = RunPython(judge, {png, mask});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "P [255, 0, 255, 0, 255, 255, 0, 255]");
    // Black (0) where the picture is opaque.
    EXPECT_EQ(lines[1], "1 [0, 255, 0, 255, 0, 0, 255, 0]");
}

TEST_F(ImageContentTest, PropertiesReadAndSetFromScripts)
{
    // With run-length as the setting, "red" reports rle, while "small" reports png because a case
    // gives it partial alpha first.
    ZVPaintCompression = kZVPaintCompressionRLE;
    ZVImage *red = PlaceImage("red", {0, 0, 1, 1});
    Hold(red, 1, 1, {0xFFFF0000});
    // The cases that say image 2 mean this one, the second placed; one of them expects its height,
    // 8. Placing another image before it would shift them all.
    ZVImage *wide = PlaceImage("wide", {0, 0, 32, 8});
    Hold(wide, 32, 8, Pattern(32, 8, 3, 0));
    ZVImage *small = PlaceImage("small", {0, 0, 4, 2});
    Hold(small, 4, 2, std::vector<uint32_t>(8, 0xFF102030));
    // The rows run in order on the same three images, so later ones see what earlier ones set. The
    // hotspot is held within the 32 x 8 picture, counting from 1: 0 gives 1, 10000 gives 32 and
    // "5,100" gives "5,8". Angles wrap into 0 to 359. Six alpha bytes over two rows of four are
    // three per row: the result is 01 02 03 FF 04 05 06 FF, the fourth pixel keeping its 255. In
    // the imagedata row the leading byte 9 is ignored and reads back as FF.
    const struct { const char *body, *expected; } cases[] = {
        {"set the xhot of image \"wide\" to 0\nput the xhot of image \"wide\"", "1"},
        {"set the xhot of image \"wide\" to 10000\nput the xhot of image \"wide\"", "32"},
        {"set the hotspot of image \"wide\" to \"5,100\"\nput the hotspot of image \"wide\"", "5,8"},
        {"put the currentframe of image \"red\"", "1"},
        {"set the currentframe of image \"red\" to 5\nput the currentframe of image \"red\"", "1"},
        {"put the framecount of image \"red\"", "0"},
        {"set the angle of image \"wide\" to -90\nput the angle of image \"wide\"", "270"},
        {"set the angle of image \"wide\" to 720\nput the angle of image \"wide\"", "0"},
        {"put base64Encode(the imagedata of image \"red\")", "//8AAA=="},
        {"put base64Encode(the maskdata of image \"red\") & base64Encode(the alphadata of image \"red\")",
         "/w==/w=="},
        {"set the alphadata of image \"small\" to numToByte(1) & numToByte(2) & numToByte(3) & numToByte(4) & "
         "numToByte(5) & numToByte(6)\nput base64Encode(the alphadata of image \"small\")",
         "AQID/wQFBv8="},
        {"set the imagedata of image \"red\" to numToByte(9) & numToByte(1) & numToByte(2) & numToByte(3)\n"
         "put base64Encode(the imagedata of image \"red\")", "/wECAw=="},
        {"put the paintcompression of image \"red\"", "rle"},
        {"put the paintcompression of image \"small\"", "png"},
        {"set the filename of image \"red\" to \"/nowhere/x.png\"\nput the result & \",\" & the filename of image "
         "\"red\" & \",\" & the size of image \"red\"", "could not open image,/nowhere/x.png,0"},
        {"set the filename of image \"red\" to empty\nput the filename of image \"red\" & \",\" & "
         "the formattedwidth of image \"red\"", ",0"},
        {"set the resizequality of image 2 to \"best\"\nput the resizequality of image 2", "best"},
        // The left and top below 1 become 0; the width and height are kept.
        {"set the centerrect of image 2 to \"-3,2,10,4\"\nput the centerrect of image 2", "0,2,13,4"},
        // Empty clears the optional rectangle; text that is no rectangle is refused.
        {"set the centerrect of image 2 to \"1,2,3,4\"\nset the centerrect of image 2 to empty\n"
         "put \"[\" & the centerrect of image 2 & \"]\"", "[]"},
        {"set the centerrect of image 2 to \"1,2\"", "error 449"},
        {"set the repeatcount of image 2 to 3\nput the repeatcount of image 2", "3"},
        {"set the dontdither of image 2 to true\nset the palindromeframes of image 2 to true\n"
         "put the dontdither of image 2 && the palindromeframes of image 2 && the constantmask of image 2",
         "true true false"},
        {"put the imagepixmapid of image 2 & \",\" & the formattedheight of image 2", ",8"},
        {"set the paintcompression of image 2 to \"png\"", "error"},
    };
    for (const auto &c : cases)
    {
        std::string got = Run(c.body);
        // Only as many characters as expected are compared, so the bare "error" of the last row
        // accepts any error number. An empty expectation would compare the whole output.
        EXPECT_EQ(got.substr(0, strlen(c.expected) == 0 ? got.size() : strlen(c.expected)), c.expected) << c.body;
    }
}

TEST_F(ImageContentTest, PictureSizesOfStoredPictures)
{
    // Placeable and enhanced metafiles store numbers low byte first, PICT high byte first, so the
    // headers are built with two helpers.
    auto le16 = [](int v) { return std::string{char(v & 255), char((v >> 8) & 255)}; };
    auto be16 = [](int v) { return std::string{char((v >> 8) & 255), char(v & 255)}; };
    auto placeable = [&](int inch, int right) {
        // The length 6 is given because the literal holds zero bytes, at which a plain conversion
        // would stop. The fields after it are left, top, right, bottom and units per inch. At 1440
        // units an inch, 1440 x 720 is 1 x 0.5 inch, or 72 x 36 points; 0 units an inch would mean
        // dividing by zero and must be refused.
        std::string b = std::string("\xD7\xCD\xC6\x9A\0\0", 6) + le16(0) + le16(0) + le16(right) + le16(720) +
                        le16(inch);
        // Padding to 44 bytes takes the header past offsets 40 to 43, where an enhanced metafile
        // has its signature; zeros there keep the two kinds apart.
        return b + std::string(44 - b.size(), '\0');
    };
    std::string emf(80, '\0');
    memcpy(&emf[40], " EMF", 4);
    // The low bytes of two 32-bit sizes, width at 72 and height at 76. 200 does not fit a signed
    // char, so this also shows that the reader takes the bytes as unsigned.
    emf[72] = 100, emf[76] = char(200);
    // Two bytes of size, then top 10, left 20, bottom 110 and right 320, which is 300 wide and 100
    // high, then the version mark. The offsets are not zero, so a reader that returned right and
    // bottom would fail.
    std::string pict = std::string(2, '\0') + be16(10) + be16(20) + be16(110) + be16(320) + std::string("\0\x11\x02\xFF", 4);
    pict += std::string(44 - pict.size(), '\0');
    // after is where the stream must stand on success: at the start of the picture itself, so a
    // decoder can read on from there. That is 0, or 512 when the zero preamble has been skipped.
    struct Case { const char *name; std::string bytes; bool found; uint32_t w, h; int64_t after; };
    const Case cases[] = {
        {"placeable at 1440 an inch", placeable(1440, 1440), true, 72, 36, 0},
        {"placeable of 0 units an inch", placeable(0, 1440), false, 0, 0, 0},
        {"enhanced metafile", emf, true, 100, 200, 0},
        {"PICT", pict, true, 300, 100, 0},
        {"PICT after a zero preamble", std::string(512, '\0') + pict, true, 300, 100, 512},
        {"short", std::string(20, '\x01'), false, 0, 0, 0},
    };
    for (const Case &c : cases)
    {
        ZVStreamHandle *stream = ZVMemoryStreamCreate(c.bytes.data(), uint32_t(c.bytes.size()));
        uint32_t w = 0, h = 0;
        EXPECT_EQ(ZVImageReadPictureSize(stream, w, h), c.found) << c.name;
        // For refused data neither the size nor the stream position is checked.
        if (c.found)
        {
            EXPECT_EQ(w, c.w) << c.name;
            EXPECT_EQ(h, c.h) << c.name;
            EXPECT_EQ(ZVStreamTell(stream), c.after) << c.name;
        }
        ZVStreamRelease(stream);
    }
}

TEST_F(ImageContentTest, PaintCompressionChoosesTheStoredForm)
{
    // alpha belongs to the second pixel only; the first is opaque red. Fully opaque and fully
    // transparent pixels can both go run-length, so 0xFF and 0x00 keep the form asked for and 0x80
    // falls back to PNG.
    struct Case { uint16_t compression; uint32_t alpha; uint32_t stored; };
    const Case cases[] = {
        {kZVPaintCompressionRLE, 0xFF, kZVImageCompressionRLE},
        {kZVPaintCompressionRLE, 0x00, kZVImageCompressionRLE},
        {kZVPaintCompressionRLE, 0x80, kZVImageCompressionPNG}, // partial alpha never goes run-length
        {kZVPaintCompressionGIF, 0xFF, kZVImageCompressionGIF},
        {kZVPaintCompressionJPEG, 0xFF, kZVImageCompressionJPEG},
        {kZVPaintCompressionPNG, 0xFF, kZVImageCompressionPNG},
    };
    for (const Case &c : cases)
    {
        ZVPaintCompression = c.compression;
        ZVImageBitmap *bitmap = MakeBitmap(2, 1, {0xFFFF0000, (c.alpha << 24) | 0x00FF00});
        ZVImageData *data = nullptr;
        ASSERT_TRUE(ZVImageCompressBitmap(bitmap, true, data)) << c.compression;
        EXPECT_EQ(data->compression, c.stored) << c.compression << " " << c.alpha;
        // This call leaves the bitmap with the caller, so both it and the new data are freed here,
        // unlike the consuming call in the next test.
        ZVImageDataFree(data);
        ZVImageBitmapFree(bitmap);
    }
}

TEST_F(ImageContentTest, ABitmapUsedUpIsCodedAsACopiedOneIs)
{
    // A bitmap handed over is coded over its own pixels, or reduced to its palette in place: the
    // bytes are those the coders write from a bitmap they only read, for every compression and
    // shape (one pixel, one row, one column, few colours, noise with and without alpha, each
    // with holes of transparent pixels; a GIF's indexes are mapped over the pixels and coded
    // over the indexes).
    struct Shape { const char *what; uint32_t w, h; };
    // The names steer the pixels made below: a leading "few" gives few colours, "alpha" partial
    // alpha, and "holes" anywhere adds transparent pixels. The rest are opaque noise. Renaming a
    // shape can change what it tests.
    const Shape shapes[] = {{"pixel", 1, 1},      {"row", 700, 1},         {"column", 1, 500},
                            {"few", 90, 70},      {"few holes", 90, 70},   {"noise", 300, 200},
                            {"noise holes", 997, 301}, {"alpha", 300, 200}};
    const uint16_t compressions[] = {kZVPaintCompressionRLE, kZVPaintCompressionPNG, kZVPaintCompressionJPEG,
                                     kZVPaintCompressionGIF};
    // A fixed start makes the same noise in every run, so a failure can be repeated. The sequence
    // carries on from shape to shape, so adding or moving one changes the pixels of those after
    // it.
    uint32_t seed = 7;
    for (const Shape &shape : shapes)
    {
        std::vector<uint32_t> pixels(size_t(shape.w) * shape.h);
        for (size_t i = 0; i < pixels.size(); i++)
        {
            // Unsigned arithmetic wraps at 32 bits, which the generator relies on.
            seed = seed * 1103515245 + 12345;
            uint32_t noise = seed >> 1;
            if (strncmp(shape.what, "few", 3) == 0)
                pixels[i] = 0xFF000000 | uint32_t(i / 7 % 5) * 0x203040;
            else if (strcmp(shape.what, "alpha") == 0)
                pixels[i] = noise | 0x01000000;
            else
                pixels[i] = noise | 0xFF000000;
            // Pixels 3, 14, 25 and so on. The step of 11 does not divide any of the widths, so the
            // holes shift from row to row instead of forming columns.
            if (strstr(shape.what, "holes") != nullptr && i % 11 == 3)
                pixels[i] = 0;
        }
        for (uint16_t compression : compressions)
        {
            SCOPED_TRACE(std::string(shape.what) + " " + std::to_string(compression));
            ZVPaintCompression = compression;
            // Made afresh for each compression, because the consuming call below destroys it.
            ZVImageBitmap *bitmap = MakeBitmap(shape.w, shape.h, pixels);
            ZVImageData *copied = nullptr;
            // The reference must be coded first, while the pixels are still untouched.
            ASSERT_TRUE(ZVImageCompressBitmap(bitmap, true, copied));
            ZVImage *image = PlaceImage("I", {0, 0, uint16_t(shape.w), uint16_t(shape.h)});
            // Takes the bitmap over and sets the caller's pointer to null, so the test must not
            // free it.
            ASSERT_TRUE(ZVImageSetBitmapConsumed(image, bitmap, false));
            EXPECT_EQ(bitmap, nullptr);
            // The branch follows the form actually stored, not the one asked for: the "alpha"
            // shape asked for as run-length is stored as PNG and so has its bytes compared. For
            // run-length only the kind of representation is checked.
            if (copied->compression == kZVImageCompressionRLE)
                EXPECT_EQ(image->rep->GetKind(), uint32_t(kZVImageRepKindCompressed));
            else
            {
                // Fatal on purpose: the cast below is valid only for an encoded representation.
                ASSERT_EQ(image->rep->GetKind(), uint32_t(kZVImageRepKindEncoded));
                const ZVEncodedImageRep *encoded = static_cast<const ZVEncodedImageRep *>(image->rep);
                EXPECT_EQ(image->rep->GetCompression(), copied->compression);
                EXPECT_EQ(std::vector<uint8_t>(encoded->bytes, encoded->bytes + encoded->length),
                          std::vector<uint8_t>(copied->data, copied->data + copied->data_length));
            }
            ZVImageDataFree(copied);
            // Unlinked from the stack before it is deleted, so the ring of controls never holds a
            // deleted image and each round starts without the last one's.
            ZVStackRemoveControl(stack, image);
            ZVObjectDelete(image);
        }
    }
}
} // namespace

namespace
{
TEST_F(ImageContentTest, CompressedDataOfEachKindOfContent)
{
    ZVPaintCompression = kZVPaintCompressionRLE;
    // PNG bytes are given back unchanged; a run-length image and a scaled one as PNG of the
    // picture as displayed; a file gives nothing.
    ZVImageBitmap *bitmap = MakeBitmap(2, 1, {0xFFFF0000, 0xFF0000FF});
    ZVDataRef png = nullptr;
    ASSERT_TRUE(ZVImageBitmapEncodePNG(bitmap, png));
    ZVImageBitmapFree(bitmap);
    ZVImage *bytes = PlaceImage("bytes", {0, 0, 2, 1});
    ASSERT_TRUE(ZVImageSetStoredData(bytes, ZVDataGetBytePointer(png), ZVDataGetByteCount(png)));
    // The control is 4 x 1 but its picture 2 x 1, so the PNG handed out must be the doubled
    // picture, 4 pixels wide.
    ZVImage *own = PlaceImage("own", {0, 0, 4, 1});
    Hold(own, 2, 1, {0xFFFF0000, 0xFF0000FF});
    ZVImage *file = PlaceImage("file", {0, 0, 2, 1});
    std::string path = folder + "/f.png";
    WriteFile(path, std::string(reinterpret_cast<const char *>(ZVDataGetBytePointer(png)), ZVDataGetByteCount(png)));
    ZVStringRef name = Str(path.c_str());
    EXPECT_TRUE(ZVImageSetFileName(file, name));
    // Drops the test's own reference to the name once the call has been made.
    ZVValueRelease(name);
    ZVDataRef got = nullptr;
    ASSERT_TRUE(ZVImageGetCompressedData(bytes, got));
    EXPECT_TRUE(ZVDataIsEqualTo(got, png));
    // Each successful call hands out a reference of its own, so the old one is released before got
    // is reused.
    ZVValueRelease(got);
    ASSERT_TRUE(ZVImageGetCompressedData(own, got));
    ZVImageBitmap *decoded = nullptr;
    ASSERT_TRUE(Decode(std::string(reinterpret_cast<const char *>(ZVDataGetBytePointer(got)), ZVDataGetByteCount(got)),
                       decoded));
    EXPECT_EQ(decoded->width, 4u);
    // Only the two ends are checked: the middle pixels depend on how the scaling blends red and
    // blue.
    EXPECT_EQ(PixelsOf(decoded)[0], 0xFFFF0000u);
    EXPECT_EQ(PixelsOf(decoded)[3], 0xFF0000FFu);
    ZVImageBitmapFree(decoded);
    ZVValueRelease(got);
    // Cleared first so the check after the call shows that a refusal leaves it null.
    got = nullptr;
    EXPECT_FALSE(ZVImageGetCompressedData(file, got));
    EXPECT_EQ(got, nullptr);
    ZVValueRelease(png);
    // bufferHiddenImages opens the picture of a hidden image as alwaysBuffer does.
    bool saved = ZVBufferHiddenImages;
    ZVBufferHiddenImages = true;
    own->open();
    EXPECT_EQ(own->rep_open_count, 1u);
    own->close();
    // Put back here because TearDown restores only the paint compression and the JPEG quality. The
    // check before it is an EXPECT, which does not return, so this line is reached even when the
    // count is wrong.
    ZVBufferHiddenImages = saved;
}

TEST_F(ImageContentTest, PaletteSettingsAreChecked)
{
    ZVImage *image = PlaceImage("p", {0, 0, 2, 1});
    Hold(image, 2, 1, {0xFFFF0000, 0xFF0000FF});
    image->open();
    // A palette in a PNG or GIF holds at most 256 colours, so 300 is refused. A palette of one
    // colour for a picture of two is accepted; only the presence of output is checked, not its
    // colours.
    const struct { const char *body, *expected; } cases[] = {
        {"export image 1 to x as GIF with standard palette\nput the length of x > 0", "true"},
        {"export image 1 to x as PNG with 2 color palette\nput the length of x > 0", "true"},
        {"export image 1 to x as PNG with 300 color palette", "error 706"},
        {"export image 1 to x as GIF with palette \"255,0,0\"\nput the length of x > 0", "true"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
    image->close();
}
} // namespace

namespace
{
TEST_F(ImageContentTest, ExportMetadataGivesTheDensity)
{
    ZVImage *image = PlaceImage("d", {0, 0, 3, 2});
    Hold(image, 3, 2, Pattern(3, 2, 3, 0));
    image->open();
    std::string png = folder + "/d.png", jpg = folder + "/d.jpg", plain = folder + "/plain.png";
    // The three exports differ only in density: 144 in a PNG, 144 in a JPEG, and a word. The word
    // must not stop the export; the file is written without a density.
    ASSERT_EQ(Run("put 144 into m[\"density\"]\nexport image 1 with metadata m to file \"" + png + "\" as PNG\n"
                  "export image 1 with metadata m to file \"" + jpg + "\" as JPEG\n"
                  "put \"many\" into n[\"density\"]\nexport image 1 with metadata n to file \"" + plain + "\" as PNG"),
              "");
    // The rounding is needed because PNG counts pixels per metre: 144 an inch is stored as 5669,
    // which reads back as about 143.99.
    std::vector<std::string> lines = RunPython("import sys\nfrom PIL import Image\n"
                                               "for p in sys.argv[1:]:\n"
                                               "    d = Image.open(p).info.get('dpi')\n"
                                               "    print(None if d is None else [round(v) for v in d])\n",
                                               {png, jpg, plain});
    // A density that is not a number is no density.
    EXPECT_EQ(lines, (std::vector<std::string>{"[144, 144]", "[144, 144]", "None"}));
    image->close();
}
} // namespace

// A snapshot of an object is the object drawn: into a variable and a file as PNG (PIL reads the
// image's pixels back), at another size, and imported as a new image on the card.
TEST_F(ImageContentTest, SnapshotsOfAnObjectShowItsPixels)
{
    ZVPaintCompression = kZVPaintCompressionPNG;
    std::vector<std::string> made = RunPython(kImportFixtures, {folder});
    ASSERT_EQ(made.size(), 9u);
    // Centred on 50,40, the 6 x 4 image covers 47,38 to 53,42, which the rectangle used further
    // down depends on.
    ASSERT_EQ(Run("import paint from file \"" + folder + "/pic.png\"\nset the loc of image 1 to 50,40"), "");
    OpenControls();
    std::string shot = folder + "/shot.png", data = folder + "/data.png", half = folder + "/half.png";
    EXPECT_EQ(Run("export snapshot from image 1 to file \"" + shot + "\" as PNG"), "");
    // The second route goes through a variable; binfile writes its bytes without changing line
    // endings, which would ruin a PNG.
    EXPECT_EQ(Run("export snapshot from image 1 to x as PNG\nput x into url (\"binfile:" + data + "\")"), "");
    // The rectangle is the top left quarter of the image, 3 x 2 pixels in card coordinates, drawn
    // at twice its size.
    EXPECT_EQ(Run("export snapshot from rect \"47,38,50,40\" of image 1 at size \"6,4\" to file \"" + half +
                  "\" as PNG"),
              "");
    // The enlarged shot is compared with the same quarter of the source, rows 0 to 1 and columns 0
    // to 2, each pixel repeated twice both ways. A difference of 0 means the enlargement blends
    // nothing.
    std::vector<std::string> judged = RunPython(
        "import sys\nimport numpy as np\nfrom PIL import Image\n"
        "ref = np.asarray(Image.open(sys.argv[1]).convert('RGB')).astype(int)\n"
        "for path in sys.argv[2:4]:\n"
        "    im = Image.open(path)\n"
        "    print(im.size, int(np.abs(np.asarray(im.convert('RGB')).astype(int) - ref).max()))\n"
        "im = np.asarray(Image.open(sys.argv[4]).convert('RGB')).astype(int)\n"
        "print(im.shape, int(np.abs(im - np.repeat(np.repeat(ref[0:2, 0:3], 2, 0), 2, 1)).max()))\n",
        {folder + "/pic.png", shot, data, half});
    EXPECT_EQ(judged, (std::vector<std::string>{"(6, 4) 0", "(6, 4) 0", "(4, 6, 3) 0"}));
    // Imported: a second image of the same pixels, centred on the card.
    EXPECT_EQ(Run("import snapshot from image 1\nput the number of images & \",\" & the loc of image 2 & \",\" & "
                  "(base64Encode(the imagedata of image 2) is base64Encode(the imagedata of image 1))"),
              "2,100,50,true");
    // The stack itself has no snapshot of its own.
    EXPECT_EQ(Run("export snapshot from this stack to x as PNG"), "error 635");
    // The same refusal has its own number for each command: 635 for export, 636 for import.
    EXPECT_EQ(Run("import snapshot from this stack"), "error 636");
    // A file that cannot be written.
    EXPECT_EQ(Run("export snapshot from image 1 to file \"" + folder + "/none/x.png\" as PNG"), "error 189");
    // A stack that may not be modified cannot take a new image, so the import that worked above
    // now gives 264. The flag is cleared again afterwards.
    stack->flags |= kZVStackFlagCantModify;
    EXPECT_EQ(Run("import snapshot from image 1"), "error 264");
    stack->flags &= ~kZVStackFlagCantModify;
}

// Without a window system the screen gives no picture: an import does nothing, an export is
// error 191. The secure mode's privacy setting forbids capturing the screen and its disk
// setting writing the file, before anything is captured.
TEST_F(ImageContentTest, ScreenSnapshotsNeedADisplayAndThePermissions)
{
    std::string file = folder + "/screen.png";
    // The import raises no error, so the script goes on to its second line and finds no image.
    EXPECT_EQ(Run("import snapshot from rect \"0,0,10,10\"\nput the number of images"), "0");
    EXPECT_EQ(Run("export snapshot from rect \"0,0,10,10\" to x as PNG"), "error 191");
    EXPECT_EQ(Run("export snapshot from rect \"0,0,10,10\" of stack 77 to file \"" + file + "\" as PNG"),
              "error 191");
    // Here the stack is given by name and the command fails with 261, whereas the number 77 above
    // gets as far as the missing picture.
    EXPECT_EQ(Run("import snapshot from rect \"0,0,10,10\" of stack \"main\""), "error 261");
    uint32_t saved = ZVSecureModeFlags;
    // Assigned rather than added, so one restriction applies at a time and each error number can
    // have only one cause.
    ZVSecureModeFlags = kZVSecureModePrivacy;
    // Without the restriction this same command quietly does nothing, so 685 shows that the
    // permission is checked before any capture.
    EXPECT_EQ(Run("import snapshot from rect \"0,0,10,10\""), "error 685");
    EXPECT_EQ(Run("import snapshot from rect \"0,0,10,10\" of stack 77"), "error 685");
    EXPECT_EQ(Run("export snapshot from rect \"0,0,10,10\" to x as PNG"), "error 685");
    ZVSecureModeFlags = kZVSecureModeDisk;
    // 679 rather than the 191 of a missing picture shows that the disk check also comes first.
    EXPECT_EQ(Run("export snapshot to file \"" + file + "\" as PNG"), "error 679");
    ZVSecureModeFlags = saved;
    // Two of the exports above named this file and both failed, so it must not exist, not even
    // empty.
    EXPECT_NE(access(file.c_str(), F_OK), 0);
}
