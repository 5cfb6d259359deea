// The built-in pictures, drawn by code each time they are asked for (they are small): a round
// brush, a square eraser and a spray of dots, each centred on its hot spot, and 163 patterns of
// lines, grids, dots, hatches and greys in 8- or 16-pixel cells. The patterns are numbered by
// family, in the order of the family table, each family running through the spacings table.
#include "images/builtin_pictures.h"

namespace
{
constexpr uint32_t kInk = 0xFF000000, kPaper = 0xFFFFFFFF, kClear = 0;

// Diameter 9, so that the middle pixel sits under the pointer.
constexpr uint32_t kBrushSide = 9;
constexpr int32_t kBrushRadiusSquared = 20;
constexpr uint32_t kEraserSide = 15;

// Dots picked at random inside a circle of radius 7, no two touching, and kept as they fell.
const char *const kSpray[] = {
    "...............", ".....#..#......", "...........#...", "..#..#.#.#.....", ".............#.",
    "......#.#.#....", ".#.#........#..", "........#.#....", "...#.#.........", ".#.....#....#..",
    "...#.#...#.....", "............#..", "....#.#.#.#....", "...............", ".......#.......",
};
constexpr uint32_t kSpraySide = sizeof kSpray / sizeof kSpray[0];

enum Family
{
    kRows,    // horizontal lines: width rows inked in every period
    kColumns, // vertical lines
    kFalling, // diagonals from top left to bottom right
    kRising,  // diagonals from bottom left to top right
    kGrid,    // rows and columns
    kDots,    // squares of width pixels, one every period each way
    kHatch,   // both diagonals
    kGrey,    // ordered dither, darker with the number
};
const Family kFamilies[] = {kRows, kColumns, kFalling, kRising, kGrid, kDots, kHatch};

// Period and width of the line families; a period of 16 needs the larger cell.
struct Spacing
{
    uint8_t period, width;
};
const Spacing kSpacings[] = {{2, 1}, {4, 1}, {4, 2}, {4, 3}, {8, 1},  {8, 2},  {8, 3},  {8, 4},
                             {8, 5}, {8, 6}, {8, 7}, {16, 1}, {16, 2}, {16, 4}, {16, 8}, {16, 12}};
constexpr uint32_t kSpacingCount = sizeof kSpacings / sizeof kSpacings[0];
constexpr uint32_t kFamilyCount = sizeof kFamilies / sizeof kFamilies[0];
constexpr uint32_t kGreyCount = kZVBuiltinPatternLast - kZVBuiltinPatternFirst + 1 - kFamilyCount * kSpacingCount;
static_assert(kGreyCount == 51, "the greys fill the numbers the line families leave");

// The 16 x 16 ordered-dither threshold (0 to 255): the low bits of x and y pick the high bits.
uint32_t Threshold(uint32_t x, uint32_t y)
{
    uint32_t value = 0;
    for (uint32_t bit = 0; bit < 4; bit++)
        value = value << 2 | (((x >> bit ^ y >> bit) & 1) << 1) | (y >> bit & 1);
    return value;
}

bool Inked(Family family, Spacing s, uint32_t grey, uint32_t x, uint32_t y)
{
    uint32_t p = s.period;
    switch (family)
    {
    case kRows: return y % p < s.width;
    case kColumns: return x % p < s.width;
    case kFalling: return (x + p - y % p) % p < s.width;
    case kRising: return (x + y) % p < s.width;
    case kGrid: return x % p < s.width || y % p < s.width;
    case kDots: return x % p < s.width && y % p < s.width;
    case kHatch: return (x + p - y % p) % p < s.width || (x + y) % p < s.width;
    case kGrey: return Threshold(x, y) < grey;
    }
    return false;
}

void Describe(uint32_t side, uint32_t *pixels, ZVGfxRaster &r_raster)
{
    r_raster = {kZVGfxRasterFormatPremultipliedARGB, side, side, side * 4, pixels};
}
} // namespace

bool ZVBuiltinShapeExists(uint32_t id)
{
    return id == kZVBuiltinBrushShape || id == kZVBuiltinEraserShape || id == kZVBuiltinSprayShape;
}

bool ZVBuiltinShapeDraw(uint32_t id, uint32_t *x_pixels, ZVGfxRaster &r_raster, int32_t &r_hot_x, int32_t &r_hot_y)
{
    uint32_t side = id == kZVBuiltinBrushShape ? kBrushSide : id == kZVBuiltinEraserShape ? kEraserSide : kSpraySide;
    if (!ZVBuiltinShapeExists(id))
        return false;
    int32_t middle = int32_t(side / 2);
    for (uint32_t y = 0; y < side; y++)
        for (uint32_t x = 0; x < side; x++)
        {
            int32_t dx = int32_t(x) - middle, dy = int32_t(y) - middle;
            bool covered = id == kZVBuiltinEraserShape ||
                           (id == kZVBuiltinBrushShape ? dx * dx + dy * dy <= kBrushRadiusSquared : kSpray[y][x] == '#');
            x_pixels[y * side + x] = covered ? kInk : kClear;
        }
    Describe(side, x_pixels, r_raster);
    r_hot_x = r_hot_y = middle + 1;
    return true;
}

bool ZVBuiltinPatternDraw(uint32_t id, uint32_t *x_pixels, ZVGfxRaster &r_raster)
{
    if (id < kZVBuiltinPatternFirst || id > kZVBuiltinPatternLast)
        return false;
    uint32_t index = id - kZVBuiltinPatternFirst;
    Family family = kGrey;
    Spacing spacing = {16, 0};
    uint32_t grey = 0;
    if (index < kFamilyCount * kSpacingCount)
        family = kFamilies[index / kSpacingCount], spacing = kSpacings[index % kSpacingCount];
    else
        grey = (index - kFamilyCount * kSpacingCount + 1) * 256 / kGreyCount;
    uint32_t side = spacing.period > 8 ? 16 : 8;
    for (uint32_t y = 0; y < side; y++)
        for (uint32_t x = 0; x < side; x++)
            x_pixels[y * side + x] = Inked(family, spacing, grey, x, y) ? kInk : kPaper;
    Describe(side, x_pixels, r_raster);
    return true;
}
