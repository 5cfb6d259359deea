// The span combiners' speed in megapixels per second: source-over and the legacy "srcXor" ink
// over an opaque 256 × 256 tile, with Cairo's own source-over of the same pixels beside them as
// the peer to compare with.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "graphics/pixel/span_combiners.h"

namespace {

const int kSide = 256;

// Translucent premultiplied pixels of many alphas over an opaque destination.
struct Tile
{
    std::vector<uint32_t> source, destination;
    Tile() : source(kSide * kSide), destination(kSide * kSide)
    {
        uint32_t seed = 12345;
        for (int i = 0; i < kSide * kSide; i++)
        {
            seed = seed * 1103515245 + 12345;
            uint32_t a = (seed >> 16) & 255, c = a / 2;
            source[i] = a << 24 | c << 16 | (a / 3) << 8 | c;
            destination[i] = 0xFF000000 | (seed & 0x00FFFFFF);
        }
    }
};

void Report(benchmark::State &state)
{
    state.counters["Mpx"] =
        benchmark::Counter(double(state.iterations()) * kSide * kSide / 1e6, benchmark::Counter::kIsRate);
}

void Combine(benchmark::State &state, ZVSurfaceCombiner combiner)
{
    Tile tile;
    const uint8_t opacity = uint8_t(state.range(0));
    for (auto _ : state)
    {
        combiner(tile.destination.data(), kSide * 4, tile.source.data(), kSide * 4, kSide, kSide, opacity);
        benchmark::DoNotOptimize(tile.destination.data());
    }
    Report(state);
}

void BM_SourceOver(benchmark::State &state) { Combine(state, ZVSurfaceCombineSourceOver); }
BENCHMARK(BM_SourceOver)->Arg(255)->Arg(128);

void BM_LegacySrcXor(benchmark::State &state) { Combine(state, ZVSurfaceCombinerOpaqueTable[6]); }
BENCHMARK(BM_LegacySrcXor)->Arg(255)->Arg(128);

// The peer: Cairo compositing the same source over the same destination.
void BM_CairoSourceOver(benchmark::State &state)
{
    Tile tile;
    cairo_surface_t *source = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char *>(tile.source.data()), CAIRO_FORMAT_ARGB32, kSide, kSide, kSide * 4);
    cairo_surface_t *destination = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char *>(tile.destination.data()), CAIRO_FORMAT_ARGB32, kSide, kSide, kSide * 4);
    cairo_t *cairo = cairo_create(destination);
    cairo_set_source_surface(cairo, source, 0, 0);
    const double opacity = double(state.range(0)) / 255;
    for (auto _ : state)
    {
        cairo_paint_with_alpha(cairo, opacity);
        cairo_surface_flush(destination);
    }
    cairo_destroy(cairo);
    cairo_surface_destroy(destination);
    cairo_surface_destroy(source);
    Report(state);
}
BENCHMARK(BM_CairoSourceOver)->Arg(255)->Arg(128);

} // namespace

BENCHMARK_MAIN();
