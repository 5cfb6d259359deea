// The display's drawing helpers: alpha rebuilt from two offscreen renderings, metafiles played
// onto Cairo, arcs, the packed bitmaps of the clipboard read back by PIL, window shapes and the
// colour-space matrix of the sRGB primaries.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "display/render_helpers.h"
#include "foundation/foundation.h"
#include "graphics/image_bitmap.h"
#include "support/python_judge.h"

namespace
{
struct Painted
{
    const char *what;
    ZVOffscreenPainter painter;
    bool transparency, partial;
    uint32_t centre_alpha;
};

void Opaque(cairo_t *cr, void *)
{
    cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
    cairo_paint(cr);
}
void Nothing(cairo_t *, void *) {}
void SoftEdge(cairo_t *cr, void *)
{
    cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 1);
    cairo_arc(cr, 8.3, 8.3, 5.2, 0, 2 * M_PI);
    cairo_fill(cr);
}

TEST(RenderHelpers, AlphaIsRebuiltFromTheRenderingsOverBlackAndWhite)
{
    const Painted cases[] = {
        {"opaque", Opaque, false, false, 255},
        {"nothing", Nothing, true, false, 0},
        {"anti-aliased disc", SoftEdge, true, true, 255},
    };
    for (const Painted &c : cases)
    {
        ZVImageBitmap *bitmap = nullptr;
        ASSERT_TRUE(ZVRenderOffscreenWithAlpha(16, 16, c.painter, nullptr, bitmap)) << c.what;
        EXPECT_EQ(bitmap->has_transparency != 0, c.transparency) << c.what;
        EXPECT_EQ(bitmap->has_partial_alpha != 0, c.partial) << c.what;
        EXPECT_EQ(bitmap->pixels[8 * 16 + 8] >> 24, c.centre_alpha) << c.what;
        if (c.painter == Opaque)
            EXPECT_EQ(bitmap->pixels[0], 0xFF336699u);
        ZVImageBitmapFree(bitmap);
    }
    ZVImageBitmap *bitmap = nullptr;
    EXPECT_FALSE(ZVRenderOffscreenWithAlpha(0, 16, Opaque, nullptr, bitmap));
}

// Little-endian record builders.
void Add32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back(uint8_t(v >> (8 * i)));
}
void Add16(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Record(std::vector<uint8_t> &out, uint32_t type, const std::vector<uint32_t> &words)
{
    Add32(out, type);
    Add32(out, 8 + 4 * uint32_t(words.size()));
    for (uint32_t w : words)
        Add32(out, w);
}

// An enhanced metafile of 100 × 100 device units: a red brush, a null pen, a rectangle.
std::vector<uint8_t> Enhanced()
{
    std::vector<uint8_t> emf;
    std::vector<uint32_t> header(21, 0);
    header[2] = 99, header[3] = 99; // bounds 0,0 - 99,99
    header[8] = 0x464D4520;         // " EMF" at byte 40
    header[9] = 0x10000;
    Record(emf, 1, header);
    Record(emf, 9, {100, 100});        // window extent
    Record(emf, 39, {1, 0, 0x0000FF, 0}); // brush 1: solid red (COLORREF 0x00BBGGRR)
    Record(emf, 37, {1});
    Record(emf, 37, {0x80000008});       // the null pen
    Record(emf, 43, {20, 30, 60, 70});   // rectangle
    Record(emf, 14, {0, 0, 0});
    return emf;
}

struct Surface
{
    cairo_surface_t *surface;
    cairo_t *cr;
    Surface(int w, int h)
    {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    ~Surface()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    uint32_t At(int x, int y)
    {
        cairo_surface_flush(surface);
        const uint8_t *data = cairo_image_surface_get_data(surface);
        return reinterpret_cast<const uint32_t *>(data + y * cairo_image_surface_get_stride(surface))[x] & 0xFFFFFF;
    }
};

TEST(RenderHelpers, MetafilesPlayIntoTheirRectangle)
{
    std::vector<uint8_t> emf = Enhanced();
    Surface canvas(200, 200);
    // Played into a rectangle twice the picture's size: the shape doubles.
    ASSERT_TRUE(ZVMetafilePlay(canvas.cr, nullptr, emf.data(), uint32_t(emf.size()), {0, 0, 200, 200}));
    EXPECT_EQ(canvas.At(80, 100), 0xFF0000u);
    EXPECT_EQ(canvas.At(30, 100), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(130, 100), 0xFFFFFFu);
    // Cut short, a record that claims more than remains stops the playback as a failure.
    std::vector<uint8_t> cut(emf.begin(), emf.end() - 20);
    cut[cut.size() - 20] = 0xFF; // the rectangle's length
    EXPECT_FALSE(ZVMetafilePlay(canvas.cr, nullptr, cut.data(), uint32_t(cut.size()), {0, 0, 200, 200}));
    // Data of neither kind is ignored.
    const uint8_t junk[64] = {1, 2, 3};
    EXPECT_FALSE(ZVMetafilePlay(canvas.cr, nullptr, junk, sizeof junk, {0, 0, 200, 200}));

    // A placeable Windows metafile of 1440 units an inch, 1440 wide: xExt 72 × 2540 / 96 = 1905.
    std::vector<uint8_t> wmf = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0};
    for (uint16_t v : {0, 0, 1440, 720, 1440})
        Add16(wmf, v);
    for (uint16_t v : {0, 0, 0}) // reserved, checksum
        Add16(wmf, v);
    // The metafile header (9 words), then a brush, its selection, a rectangle and the end.
    for (uint16_t v : {1, 9, 0x300, 0, 0, 0, 0, 0, 0})
        Add16(wmf, v);
    for (uint16_t v : {7, 0, 0x02FC, 0, 0x00FF, 0x0000, 0})
        Add16(wmf, v); // solid brush, COLORREF 0x000000FF: red
    for (uint16_t v : {4, 0, 0x012D, 0})
        Add16(wmf, v);
    for (uint16_t v : {7, 0, 0x041B, 720, 1440, 0, 720})
        Add16(wmf, v); // rectangle: bottom 720, right 1440, top 0, left 720
    for (uint16_t v : {3, 0, 0})
        Add16(wmf, v);
    int32_t x_extent = 0, y_extent = 0;
    ASSERT_TRUE(ZVMetafilePlaceableExtent(wmf.data(), uint32_t(wmf.size()), x_extent, y_extent));
    EXPECT_EQ(x_extent, 1905);
    EXPECT_EQ(y_extent, 952);
    Surface picture(100, 50);
    ASSERT_TRUE(ZVMetafilePlay(picture.cr, nullptr, wmf.data(), uint32_t(wmf.size()), {0, 0, 100, 50}));
    EXPECT_EQ(picture.At(75, 25), 0xFF0000u);
    EXPECT_EQ(picture.At(25, 25), 0xFFFFFFu);
}

TEST(RenderHelpers, ArcsOfNoSpanDrawNothingAndFullTurnsAreEllipses)
{
    Surface none(40, 40);
    cairo_set_source_rgb(none.cr, 0, 0, 0);
    ZVGDIArc(none.cr, nullptr, true, 5, 5, 35, 35, 90, 90);
    EXPECT_EQ(none.At(20, 20), 0xFFFFFFu);
    Surface whole(40, 40);
    cairo_set_source_rgb(whole.cr, 0, 0, 0);
    ZVGDIArc(whole.cr, nullptr, true, 5, 5, 35, 35, 0, 360);
    EXPECT_EQ(whole.At(20, 20), 0u);
    EXPECT_EQ(whole.At(1, 1), 0xFFFFFFu);
    // A quarter pie from 0 to 90 degrees lies up and right of the centre.
    Surface quarter(40, 40);
    cairo_set_source_rgb(quarter.cr, 0, 0, 0);
    ZVGDIArc(quarter.cr, nullptr, true, 5, 5, 35, 35, 0, 90);
    EXPECT_EQ(quarter.At(27, 13), 0u);
    EXPECT_EQ(quarter.At(13, 27), 0xFFFFFFu);
    EXPECT_EQ(quarter.At(13, 13), 0xFFFFFFu);
}

// A 3 × 2 bitmap: opaque red, half-transparent green, clear; opaque blue, white, black.
ZVImageBitmap *Sample()
{
    ZVImageBitmap *bitmap = nullptr;
    EXPECT_TRUE(ZVImageBitmapCreate(3, 2, bitmap));
    const uint32_t pixels[6] = {0xFFFF0000u, 0x80008000u, 0, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF000000u};
    for (int i = 0; i < 6; i++)
        bitmap->pixels[i] = pixels[i];
    bitmap->has_transparency = 1;
    bitmap->has_partial_alpha = 1;
    return bitmap;
}

// PIL reads the packed bitmap as a BMP file (the 14-byte file header in front) and prints its
// pixels as "r,g,b" in row order.
std::vector<std::string> ReadWithPIL(const std::vector<uint8_t> &dib)
{
    std::string path = ::testing::TempDir() + "zv_dib_" + std::to_string(getpid()) + ".bmp";
    uint32_t header = uint32_t(dib[0] | dib[1] << 8);
    std::vector<uint8_t> file = {'B', 'M'};
    Add32(file, uint32_t(14 + dib.size()));
    Add32(file, 0);
    Add32(file, 14 + header);
    file.insert(file.end(), dib.begin(), dib.end());
    FILE *out = fopen(path.c_str(), "wb");
    if (out == nullptr)
        return {};
    fwrite(file.data(), 1, file.size(), out);
    fclose(out);
    std::vector<std::string> lines = RunPython("import sys\nfrom PIL import Image\n"
                                               "im = Image.open(sys.argv[1]).convert('RGB')\n"
                                               "print(im.size[0], im.size[1])\n"
                                               "for y in range(im.size[1]):\n"
                                               "    for x in range(im.size[0]):\n"
                                               "        print('%d,%d,%d' % im.getpixel((x, y)))\n",
                                               {path});
    std::remove(path.c_str());
    return lines;
}

TEST(RenderHelpers, PackedBitmapsReadBackWithPIL)
{
    ZVImageBitmap *bitmap = Sample();
    std::vector<uint8_t> dib;
    ASSERT_TRUE(ZVImageToPackedDIB24(bitmap, dib));
    EXPECT_EQ(dib.size(), 40u + 2 * 12);
    // Over white: the half-transparent green becomes light green, the clear pixel white.
    EXPECT_EQ(ReadWithPIL(dib), (std::vector<std::string>{"3 2", "255,0,0", "127,255,127", "255,255,255", "0,0,255",
                                                           "255,255,255", "0,0,0"}));
    ASSERT_TRUE(ZVImageToPackedDIBV5(bitmap, dib));
    EXPECT_EQ(dib.size(), 124u + 6 * 4);
    std::vector<std::string> v5 = ReadWithPIL(dib);
    ASSERT_EQ(v5.size(), 7u);
    EXPECT_EQ(v5[1], "255,0,0");
    EXPECT_EQ(v5[4], "0,0,255");
    // The drag image: a version 4 header, top-down, the pixels as they are.
    ASSERT_TRUE(ZVImageToDragDIB(bitmap, dib));
    EXPECT_EQ(dib.size(), 108u + 6 * 4);
    EXPECT_EQ(int32_t(dib[8] | dib[9] << 8 | dib[10] << 16 | uint32_t(dib[11]) << 24), -2);
    ZVImageBitmapFree(bitmap);
}

TEST(RenderHelpers, WindowShapesComeFromAlphaOrARegion)
{
    ZVImageBitmap *bitmap = Sample();
    ZVWindowShape shape;
    ASSERT_TRUE(ZVImageToWindowShape(bitmap, shape));
    EXPECT_EQ(shape.flags, 0u);
    EXPECT_EQ(shape.stride, 4u);
    EXPECT_EQ((std::vector<uint8_t>(shape.alpha.begin(), shape.alpha.begin() + 3)), (std::vector<uint8_t>{255, 128, 0}));
    // Without partial alpha: the opaque runs of each row.
    bitmap->pixels[1] = 0;
    bitmap->has_partial_alpha = 0;
    ASSERT_TRUE(ZVImageToWindowShape(bitmap, shape));
    EXPECT_EQ(shape.flags, 1u);
    ASSERT_EQ(shape.region.size(), 2u);
    EXPECT_EQ(shape.region[0].width, 1);
    EXPECT_EQ(shape.region[1].width, 3);
    bitmap->has_transparency = 0;
    EXPECT_FALSE(ZVImageToWindowShape(bitmap, shape));
    ZVImageBitmapFree(bitmap);
}

TEST(RenderHelpers, TheSRGBPrimariesGiveTheStandardMatrix)
{
    ZVVec3 white;
    ZVMat3 m;
    ASSERT_TRUE(ZVColorSpaceMatrix(0.3127f, 0.3290f, 0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, white, m));
    // The sRGB standard's linear RGB to XYZ matrix for D65.
    const float expected[9] = {0.4124f, 0.3576f, 0.1805f, 0.2126f, 0.7152f, 0.0722f, 0.0193f, 0.1192f, 0.9505f};
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(m.m[i], expected[i], 0.0005f) << i;
    EXPECT_NEAR(white.x, 0.9505f, 0.0005f);
    EXPECT_FLOAT_EQ(white.y, 1.0f);
    ZVMat3 inverse;
    const float singular[9] = {1, 2, 3, 2, 4, 6, 0, 1, 1};
    EXPECT_FALSE(ZVMat3Invert(ZVMat3Make(singular), inverse));
    ASSERT_TRUE(ZVMat3Invert(m, inverse));
    ZVVec3 back = ZVMat3Apply(inverse, ZVMat3Apply(m, {0.25f, 0.5f, 0.75f}));
    EXPECT_NEAR(back.y, 0.5f, 1e-5f);
}
} // namespace
