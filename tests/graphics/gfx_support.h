// What the graphics-layer tests share: a fixture that starts and ends the layer, small contexts
// and images, pixel reads, and numpy as the judge of images whose expected pixels are not
// trivial (the pixels go to Python as a raw file of 32-bit words).
#pragma once

#include "graphics/gfx/gfx_internal.h"
#include "support/python_judge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

class GfxTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVGfxLayerInitialize()); }
    void TearDown() override { ZVGfxLayerFinalize(); }
};

// A context of its own pixels, released at the end of the scope.
struct TestContext
{
    ZVGfxContext *context = nullptr;
    TestContext(uint32_t width, uint32_t height, bool has_alpha = true)
    {
        EXPECT_TRUE(ZVGfxContextCreate(width, height, has_alpha, context));
    }
    ~TestContext() { ZVGfxContextRelease(context); }
    operator ZVGfxContext *() const { return context; }
    ZVGfxCanvas &Canvas() const { return context->layer->canvas; }
    uint32_t Width() const { return Canvas().bitmap.width; }
    uint32_t Height() const { return Canvas().bitmap.height; }
    uint32_t Pixel(uint32_t x, uint32_t y) const
    {
        cairo_surface_flush(Canvas().bitmap.surface);
        const uint8_t *row = Canvas().bitmap.pixels + size_t(y) * Canvas().bitmap.stride;
        uint32_t value;
        memcpy(&value, row + 4 * x, 4);
        return value;
    }
    void Fill(uint32_t color) const
    {
        cairo_surface_flush(Canvas().bitmap.surface);
        for (uint32_t y = 0; y < Height(); y++)
            for (uint32_t x = 0; x < Width(); x++)
                memcpy(Canvas().bitmap.pixels + size_t(y) * Canvas().bitmap.stride + 4 * x, &color, 4);
        cairo_surface_mark_dirty(Canvas().bitmap.surface);
    }
    std::vector<uint32_t> Pixels() const
    {
        std::vector<uint32_t> pixels;
        for (uint32_t y = 0; y < Height(); y++)
            for (uint32_t x = 0; x < Width(); x++)
                pixels.push_back(Pixel(x, y));
        return pixels;
    }
};

inline void FillRect(ZVGfxContext *context, float x, float y, float width, float height)
{
    ZVGfxContextAddRectangle(context, {x, y, width, height});
    ZVGfxContextFill(context);
}

inline std::string PixelText(uint32_t pixel)
{
    char text[32];
    snprintf(text, sizeof text, "%u,%u,%u,%u", pixel >> 24, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    return text;
}

// Runs the program with the pixels as a numpy array `pixels` of shape (height, width) of uint32
// and the channel planes a, r, g, b (int64) already split; answers its output lines.
inline std::vector<std::string> JudgePixels(const std::vector<uint32_t> &pixels, uint32_t width, uint32_t height,
                                            const std::string &program)
{
    std::string path = ::testing::TempDir() + "zv_gfx_pixels_" + std::to_string(getpid()) + ".raw";
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return {};
    fwrite(pixels.data(), 4, pixels.size(), file);
    fclose(file);
    std::string prelude = "import sys\nimport numpy as np\n"
                          "pixels = np.fromfile(sys.argv[1], dtype='<u4').reshape(" +
                          std::to_string(height) + ", " + std::to_string(width) +
                          ")\n"
                          "a = (pixels >> 24).astype(np.int64); r = ((pixels >> 16) & 255).astype(np.int64)\n"
                          "g = ((pixels >> 8) & 255).astype(np.int64); b = (pixels & 255).astype(np.int64)\n"
                          "ys, xs = np.mgrid[0:pixels.shape[0], 0:pixels.shape[1]]\n"
                          "cx = xs + 0.5; cy = ys + 0.5\n";
    std::vector<std::string> lines = RunPython(prelude + program, {path});
    std::remove(path.c_str());
    return lines;
}
inline std::vector<std::string> JudgePixels(const TestContext &context, const std::string &program)
{
    return JudgePixels(context.Pixels(), context.Width(), context.Height(), program);
}

// The capture against a reference file kept in the repository (made by the code and looked at):
// the number of pixels with a channel more than 48 off, so a change of rasteriser version passes
// but a wrong place, size or colour does not. ZV_WRITE_REFERENCES set writes the capture instead.
inline int PixelsOffReferenceFile(const std::vector<uint32_t> &pixels, uint32_t width, uint32_t height,
                                  const std::string &reference)
{
    std::string write =
        getenv("ZV_WRITE_REFERENCES") != nullptr ? "Image.fromarray(rgb).save('" + reference + "')\n" : "";
    std::vector<std::string> lines =
        JudgePixels(pixels, width, height,
                    "from PIL import Image\n"
                    "rgb = np.dstack([r, g, b]).astype(np.uint8)\n" +
                        write + "ref = np.asarray(Image.open('" + reference +
                        "').convert('RGB')).astype(np.int64)\n"
                        "off = (np.abs(ref - rgb.astype(np.int64)).max(axis=2) > 48).sum()\n"
                        "print(int(off))\n");
    EXPECT_EQ(lines.size(), 1u);
    return lines.size() == 1 ? atoi(lines[0].c_str()) : 1 << 30;
}
inline int PixelsOffReferenceFile(const TestContext &raster, const std::string &reference)
{
    return PixelsOffReferenceFile(raster.Pixels(), raster.Width(), raster.Height(), reference);
}
