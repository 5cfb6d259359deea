// Coverage images for the rasteriser and stroker tests: the engine's sinks (span and row mode)
// collect coverage into an 8-bit image of the clip, and Cairo fills or strokes the same path
// into an A8 surface of the same size with its own antialiasing, as the judge.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/graphic/path_raster.h"
#include "controls/graphic/shape_path.h"

namespace pathcoverage
{
// A path from pixel coordinates: "M x y", "L x y", "C x y x y x y", "Q x y x y", "Z".
struct Path
{
    std::vector<uint8_t> commands;
    std::vector<int32_t> points;
    Path &M(double x, double y) { return Op(1, {x, y}); }
    Path &L(double x, double y) { return Op(2, {x, y}); }
    Path &C(double x1, double y1, double x2, double y2, double x, double y) { return Op(3, {x1, y1, x2, y2, x, y}); }
    Path &Q(double x1, double y1, double x, double y) { return Op(4, {x1, y1, x, y}); }
    Path &Z() { return Op(5, {}); }
    Path &Op(uint8_t c, std::initializer_list<double> xy)
    {
        commands.push_back(c);
        for (double v : xy)
            points.push_back(int32_t(v * 256));
        return *this;
    }
    // A shape path of the engine's own over these commands (release it).
    ZVShapePath *Make() const
    {
        std::vector<uint8_t> c = commands;
        c.push_back(0);
        return ZVShapePathCreateWithData(c.data(), uint32_t(c.size()), points.data(), uint32_t(points.size() / 2));
    }
    void Trace(cairo_t *cr, double ox, double oy) const
    {
        size_t p = 0;
        auto X = [&](size_t k) { return points[k] / 256.0 - ox; };
        auto Y = [&](size_t k) { return points[k] / 256.0 - oy; };
        for (uint8_t c : commands)
            switch (c)
            {
            case 1: cairo_move_to(cr, X(p), Y(p + 1)); p += 2; break;
            case 2: cairo_line_to(cr, X(p), Y(p + 1)); p += 2; break;
            case 3: cairo_curve_to(cr, X(p), Y(p + 1), X(p + 2), Y(p + 3), X(p + 4), Y(p + 5)); p += 6; break;
            case 4:
            {
                double x0, y0;
                cairo_get_current_point(cr, &x0, &y0);
                double x1 = X(p), y1 = Y(p + 1), x = X(p + 2), y = Y(p + 3);
                cairo_curve_to(cr, x0 + 2 * (x1 - x0) / 3, y0 + 2 * (y1 - y0) / 3, x + 2 * (x1 - x) / 3,
                               y + 2 * (y1 - y) / 3, x, y);
                p += 4;
                break;
            }
            case 5: cairo_close_path(cr); break;
            }
    }
};

// Coverage of the clip, one byte a pixel, and a record of the sink's calls.
struct Image
{
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint8_t> pixels;
    int begins = 0, ends = 0, advances = 0;
    int at(int px, int py) const { return pixels[size_t(py - y) * width + (px - x)]; }
};

// Writes what it is given into the image; in row mode it takes whole rows.
class Sink : public ZVRasterSpanSink
{
public:
    Sink(Image *p_image, bool p_rows) : image(p_image), rows(p_rows) {}

    Image *image;
    bool rows;
    int row = 0;
    bool bad = false; // a span or row outside the clip

    void Begin(int32_t y) override
    {
        image->begins++;
        row = y;
    }
    void Advance(int32_t n) override
    {
        image->advances++;
        row += n;
    }
    void Span(int32_t x0, int32_t x1, uint8_t alpha) override
    {
        Image &im = *image;
        if (row < im.y || row >= im.y + im.height || x0 < im.x || x1 > im.x + im.width || x0 > x1)
        {
            bad = true;
            return;
        }
        for (int x = x0; x < x1; x++)
            im.pixels[size_t(row - im.y) * im.width + (x - im.x)] = alpha;
    }
    bool TakesRows() const override { return rows; }
    void Row(int32_t x0, int32_t x1, const uint8_t *coverage) override
    {
        Image &im = *image;
        if (x0 == x1)
            return;
        if (row < im.y || row >= im.y + im.height || x0 < im.x || x1 > im.x + im.width || x0 > x1)
        {
            bad = true;
            return;
        }
        for (int x = x0; x < x1; x++)
            im.pixels[size_t(row - im.y) * im.width + (x - im.x)] = coverage[x - x0];
    }
    void End() override { image->ends++; }
};

inline Image Blank(const ZVRectangle &clip)
{
    Image im;
    im.x = clip.x;
    im.y = clip.y;
    im.width = clip.width;
    im.height = clip.height;
    im.pixels.assign(size_t(clip.width) * clip.height, 0);
    return im;
}

// Runs draw(sink) once in span mode and once in row mode; both must agree.
template <typename Draw> bool Engine(const ZVRectangle &clip, Draw draw, Image &r_image, std::string &r_why)
{
    Image images[2] = {Blank(clip), Blank(clip)};
    for (int mode = 0; mode < 2; mode++)
    {
        Sink sink(&images[mode], mode == 1);
        draw(&sink);
        if (sink.bad)
        {
            r_why = "output outside the clip";
            return false;
        }
    }
    if (images[0].pixels != images[1].pixels)
    {
        r_why = "span and row mode differ";
        return false;
    }
    r_image = images[0];
    return true;
}

// Cairo's antialiased coverage of the clip; paint sets the path up and fills or strokes it.
// Cairo's own antialiasing at one-to-one scale samples coarsely (a pixel may be off by a tenth),
// so the judge paints at 16 times the size and averages each 16 x 16 block.
template <typename Paint> Image Judge(const ZVRectangle &clip, Paint paint)
{
    constexpr int kScale = 16;
    Image im = Blank(clip);
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_A8, clip.width * kScale, clip.height * kScale);
    cairo_t *cr = cairo_create(surface);
    cairo_scale(cr, kScale, kScale);
    paint(cr, double(clip.x), double(clip.y));
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const uint8_t *data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int r = 0; r < clip.height; r++)
        for (int c = 0; c < clip.width; c++)
        {
            int total = 0;
            for (int j = 0; j < kScale; j++)
                for (int i = 0; i < kScale; i++)
                    total += data[(r * kScale + j) * stride + c * kScale + i];
            im.pixels[size_t(r) * clip.width + c] = uint8_t((total + kScale * kScale / 2) / (kScale * kScale));
        }
    cairo_surface_destroy(surface);
    return im;
}

// The largest per-pixel difference, and the number of pixels over the tolerance.
inline int Compare(const Image &a, const Image &b, int tolerance, int &r_over)
{
    int worst = 0;
    r_over = 0;
    for (size_t i = 0; i < a.pixels.size(); i++)
    {
        int d = std::abs(int(a.pixels[i]) - int(b.pixels[i]));
        worst = d > worst ? d : worst;
        r_over += d > tolerance ? 1 : 0;
    }
    return worst;
}

inline int Sum(const Image &im)
{
    int total = 0;
    for (uint8_t p : im.pixels)
        total += p;
    return total;
}
} // namespace pathcoverage
