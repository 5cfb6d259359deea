// Colour quantisation. The nearest-colour search reads squared differences from one table made
// on first use and gives up on an entry as soon as its partial sum reaches the best distance.
// Error diffusion runs serpentine over two rows of errors; median cut splits the box whose
// weighted volume is largest until the palette is full.
#include "images/image_quantize.h"

#include <algorithm>
#include <cstring>

#include "display/image_display.h"
#include "foundation/foundation.h"
#include "graphics/image_bitmap.h"
#include "script/object_services.h"
#include "script/color_host.h"

namespace
{
// Null until the table is complete, so the pointer doubles as the "already made" flag and a failed
// allocation is tried again on the next call.
uint32_t *s_squared_differences = nullptr;

bool EnsureSquaredDifferences()
{
    if (s_squared_differences != nullptr)
        return true;
    uint32_t *table;
    if (!ZVMemoryAllocate(size_t(256) * 256 * sizeof(uint32_t), table))
        return false;
    // Row i holds the squares of i minus every j, so the entry for 10 and 13 sits at 10 * 256 + 13
    // and is 9. The subtraction is signed because i may be the smaller.
    for (int32_t i = 0; i < 256; i++)
        for (int32_t j = 0; j < 256; j++)
            table[i * 256 + j] = uint32_t((i - j) * (i - j));
    s_squared_differences = table;
    return true;
}

// Expects the table to exist and r, g and b to lie in 0 to 255, as each selects a table row
// without a check. Callers run EnsureSquaredDifferences first. A count of 0 gives index 0.
uint32_t Nearest(uint32_t r, uint32_t g, uint32_t b, const ZVColor *palette, uint32_t count)
{
    const uint32_t *tr = s_squared_differences + r * 256, *tg = s_squared_differences + g * 256,
                   *tb = s_squared_differences + b * 256;
    // The largest possible sum is 3 * 65025 = 195075, so the first entry beats UINT32_MAX and is
    // taken. A best of 0 is an exact match and ends the loop.
    uint32_t best = UINT32_MAX, index = 0;
    for (uint32_t i = 0; i < count && best != 0; i++)
    {
        uint32_t d = tr[palette[i].red >> 8];
        // Using >= drops an equal distance too, which keeps the earliest of equally near entries:
        // with best at 100, a red difference of 10 already rules the entry out.
        if (d >= best)
            continue;
        d += tg[palette[i].green >> 8];
        if (d >= best)
            continue;
        d += tb[palette[i].blue >> 8];
        if (d < best)
            best = d, index = i;
    }
    return index;
}

int32_t Clamp(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Sixteenths of an error, each rounded separately. An error of 10 gives 4, 2, 3 and 1 for the
// weights 7, 3, 5 and 1, which is 10 again, but an error of 8 gives the same four shares, so the
// sum is not exact in general.
int32_t Share(int32_t error, int32_t weight) { return (error * weight + 8) / 16; }

// The serpentine walk of error diffusion over `channels` errors per pixel. Visit gets the
// pixel's place, the current row's errors there and answers whether its error is spread.
template <typename Visit>
bool Diffuse(uint32_t width, uint32_t height, uint32_t channels, Visit visit)
{
    int32_t *rows;
    size_t row_size = size_t(width) * channels;
    // One block holds both rows. The first row reads its errors without any clearing here, so the
    // walk counts on the array arriving zeroed.
    if (!ZVMemoryNewArray(uint32_t(row_size * 2), rows))
        return false;
    int32_t *current = rows, *next = rows + row_size;
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; y++)
    {
        bool forward = (y & 1) == 0;
        bool last_row = y + 1 == height;
        for (uint32_t n = 0; n < width; n++)
        {
            // With a width of 3, row 0 visits x = 0, 1, 2 and row 1 visits 2, 1, 0. Below, "ahead"
            // and "behind" follow this direction, not left and right.
            uint32_t x = forward ? n : width - 1 - n;
            int32_t error[4];
            bool spread;
            // A false answer from visit abandons the whole walk. The error array is not cleared,
            // so visit has to fill every channel whenever it sets spread.
            if (!visit(x, y, current + size_t(x) * channels, error, spread))
            {
                ok = false;
                break;
            }
            // The errors that had gathered at a pixel that is not spread end here; they are not
            // handed on to its neighbours.
            if (!spread)
                continue;
            bool first = n == 0, last = n + 1 == width;
            size_t here = size_t(x) * channels;
            // At the ends of a row one of these two offsets lies outside it, and for x = 0 the
            // subtraction wraps around. The first and last tests below keep such an offset from
            // being used, and the share that would have gone there is dropped.
            size_t ahead = forward ? here + channels : here - channels;
            size_t behind = forward ? here - channels : here + channels;
            for (uint32_t c = 0; c < channels; c++)
            {
                if (!last)
                    current[ahead + c] += Share(error[c], 7);
                if (last_row)
                    continue;
                if (!first)
                    next[behind + c] += Share(error[c], 3);
                next[here + c] += Share(error[c], 5);
                if (!last)
                    next[ahead + c] += Share(error[c], 1);
            }
        }
        // The finished row becomes the new next row and still holds its old errors, so it must be
        // cleared before the following row adds to it.
        std::swap(current, next);
        memset(next, 0, row_size * sizeof(int32_t));
    }
    // Frees through rows, since after an odd number of swaps current no longer points at the start
    // of the block.
    ZVMemoryDeleteArray(rows);
    return ok;
}

void SetColor(ZVColor &r_color, uint32_t r, uint32_t g, uint32_t b)
{
    ZVColorFromPixel(ZVPixelCompose(0xFF, uint8_t(r), uint8_t(g), uint8_t(b)), r_color);
}
} // namespace

uint32_t ZVImageNearestColor(uint32_t pixel, const ZVColor *palette, uint32_t count)
{
    // Nearest reads the table unchecked. If it cannot be made the result is index 0, as the return
    // value has no room for a failure.
    if (!EnsureSquaredDifferences())
        return 0;
    return Nearest(ZVPixelGetRed(pixel), ZVPixelGetGreen(pixel), ZVPixelGetBlue(pixel), palette, count);
}

namespace
{
// Maps the pixels onto the palette the indexed bitmap holds, writing each index after its pixel
// is read.
bool QuantizeInto(const ZVImageBitmap *bitmap, uint32_t count, bool dither, bool transparency,
                  ZVImageIndexedBitmap *indexed)
{
    return Diffuse(bitmap->width, bitmap->height, 3,
                   [&](uint32_t x, uint32_t y, const int32_t *errors, int32_t *r_error, bool &r_spread) {
                       // The pixel is copied out before index is written, because in
                       // QuantizeConsumed both can refer to the same memory.
                       uint32_t pixel = ZVImageBitmapRow(bitmap, y)[x];
                       uint8_t &index = indexed->pixels[size_t(y) * indexed->stride + x];
                       r_spread = false;
                       if (transparency && ZVPixelGetAlpha(pixel) == 0)
                       {
                           // Runs for each fully transparent pixel, not just the first. If no
                           // transparent entry can be had, the false return ends the walk and the
                           // whole mapping fails.
                           if (!ZVImageIndexedBitmapAddTransparentIndex(indexed))
                               return false;
                           index = uint8_t(indexed->transparent_index);
                           return true;
                       }
                       int32_t v[3] = {ZVPixelGetRed(pixel), ZVPixelGetGreen(pixel), ZVPixelGetBlue(pixel)};
                       // Clamping keeps each value a legal table row and stops errors from piling
                       // up: 250 with an error of 20 becomes 255, and against an entry of 255 the
                       // error passed on is 0, not 15.
                       if (dither)
                           for (int c = 0; c < 3; c++)
                               v[c] = Clamp(v[c] + errors[c]);
                       // The transparent entry is never a colour to map onto.
                       uint32_t i = Nearest(uint32_t(v[0]), uint32_t(v[1]), uint32_t(v[2]), indexed->palette, count);
                       index = uint8_t(i);
                       if (!dither)
                           return true;
                       const ZVColor &chosen = indexed->palette[i];
                       // Measured from the clamped value, errors included, so that whatever this
                       // pixel's entry misses moves on to its neighbours. The shift brings the
                       // palette channel to the same 0 to 255 scale as v.
                       r_error[0] = v[0] - (chosen.red >> 8);
                       r_error[1] = v[1] - (chosen.green >> 8);
                       r_error[2] = v[2] - (chosen.blue >> 8);
                       r_spread = true;
                       return true;
                   });
}
} // namespace

bool ZVImageQuantize(const ZVImageBitmap *bitmap, const ZVColor *palette, uint32_t count, bool dither,
                     bool transparency, ZVImageIndexedBitmap *&r_indexed)
{
    ZVImageIndexedBitmap *indexed;
    // The count is checked before the palette is copied into the new bitmap, and the table is made
    // before QuantizeInto needs it. r_indexed is set only on success.
    if (count > 256 || !EnsureSquaredDifferences() ||
        !ZVImageIndexedBitmapCreate(bitmap->width, bitmap->height, indexed))
        return false;
    memcpy(indexed->palette, palette, size_t(count) * sizeof(ZVColor));
    indexed->colour_count = count;
    if (!QuantizeInto(bitmap, count, dither, transparency, indexed))
    {
        ZVImageIndexedBitmapFree(indexed);
        return false;
    }
    r_indexed = indexed;
    return true;
}

namespace
{
// The same from a bitmap it uses up, the indexes written over its own pixels.
bool QuantizeConsumed(ZVImageBitmap *&x_bitmap, const ZVColor *palette, uint32_t count, bool dither,
                      bool transparency, ZVImageIndexedBitmap *&r_indexed)
{
    ZVImageBitmap *bitmap = x_bitmap;
    // Ownership passes here, before anything can fail, so the caller's reference is null on every
    // path and this function must free the bitmap or hand on its block.
    x_bitmap = nullptr;
    // Index p of rows without gaps lies at byte p, in a pixel read already: in row 0 walked
    // forward it is pixel p / 4's, below it one of the rows above.
    if (bitmap->stride != bitmap->width * 4)
    {
        // ZVImageQuantize works into a separate bitmap, so the source can be freed whether or not
        // it succeeded.
        bool ok = ZVImageQuantize(bitmap, palette, count, dither, transparency, r_indexed);
        ZVImageBitmapFree(bitmap);
        return ok;
    }
    ZVImageIndexedBitmap *indexed = nullptr;
    // The palette gets 256 entries whatever the count, which leaves room for a transparent entry
    // after the copied colours.
    bool ok = count <= 256 && EnsureSquaredDifferences() && ZVMemoryNew(indexed) &&
              ZVMemoryNewArray(256, indexed->palette);
    uint8_t *indexes = nullptr;
    if (ok)
    {
        memcpy(indexed->palette, palette, size_t(count) * sizeof(ZVColor));
        indexed->colour_count = count;
        indexed->width = bitmap->width;
        indexed->height = bitmap->height;
        indexed->stride = bitmap->width;
        // One past the largest byte index, so no pixel can match it before a transparent entry is
        // added.
        indexed->transparent_index = 256;
        // Both bitmaps point at one block during the mapping. With a width of 4, the index of x =
        // 3 in row 1 goes to byte 7, inside pixel 1 of row 0, which has been read by then.
        indexed->pixels = reinterpret_cast<uint8_t *>(bitmap->pixels);
        ok = QuantizeInto(bitmap, count, dither, transparency, indexed) &&
             ZVMemoryReallocate(indexed->pixels, size_t(indexed->stride) * indexed->height, indexes);
        // The block still counts as the bitmap's here. Clearing the borrowed pointer keeps the
        // failure path below from freeing it twice.
        indexed->pixels = nullptr;
    }
    if (!ok)
    {
        ZVImageIndexedBitmapFree(indexed);
        ZVImageBitmapFree(bitmap);
        return false;
    }
    indexed->pixels = indexes;
    // After the reallocation the block belongs to indexed, so the bitmap has to let go of it
    // before it is freed.
    bitmap->pixels = nullptr;
    ZVImageBitmapFree(bitmap);
    r_indexed = indexed;
    return true;
}
} // namespace

bool ZVImageDitherAlpha(ZVImageBitmap *bitmap)
{
    bool ok = Diffuse(bitmap->width, bitmap->height, 1,
                      [&](uint32_t x, uint32_t y, const int32_t *errors, int32_t *r_error, bool &r_spread) {
                          uint32_t &pixel = ZVImageBitmapRow(bitmap, y)[x];
                          int32_t f = int32_t(ZVPixelGetAlpha(pixel)) + errors[0];
                          // Each pixel becomes fully opaque or fully transparent and passes on the
                          // difference. Two neighbours of alpha 100 show it: the first turns
                          // transparent with an error of 100, hands on 44, and the second reaches
                          // 144, turns opaque and passes on -111.
                          if (f > 127)
                              pixel |= 0xFF000000, f -= 255;
                          else
                              pixel &= 0x00FFFFFF;
                          r_error[0] = f;
                          r_spread = true;
                          return true;
                      });
    // The visitor never refuses, so a failure can only come from allocating the error rows, and
    // then neither the pixels nor the flag have changed.
    if (ok)
        bitmap->has_partial_alpha = false;
    return ok;
}

// An array passed in must hold at least 216 entries.
bool ZVImageWebSafePalette(ZVColor *&x_palette, uint32_t &r_count)
{
    if (x_palette == nullptr && !ZVMemoryNewArray(216, x_palette))
        return false;
    uint32_t i = 0;
    // Six levels per channel, 255 down to 0 in steps of 51, give 6 * 6 * 6 = 216 colours from
    // white to black with blue changing fastest. Red 204, green 255, blue 51 lands at 36 + 0 + 4 =
    // 40.
    for (int32_t r = 255; r >= 0; r -= 51)
        for (int32_t g = 255; g >= 0; g -= 51)
            for (int32_t b = 255; b >= 0; b -= 51)
                SetColor(x_palette[i++], uint32_t(r), uint32_t(g), uint32_t(b));
    r_count = 216;
    return true;
}

bool ZVImageParsePaletteColors(ZVStringRef text, ZVColor *&r_colors, uint32_t &r_count)
{
    ZVRange *lines;
    uint32_t count;
    if (ZVStringGetLength(text) == 0 || !ZVStringSplitIntoRanges(text, '\n', kZVStringOptionCompareExact, lines, count))
        return false;
    ZVColor *colors = nullptr;
    bool ok = ZVMemoryNewArray(count, colors);
    for (uint32_t i = 0; ok && i < count; i++)
    {
        // Both start as null for every line, so the releases below never see a value from the line
        // before, even when the copy fails and the parse is skipped.
        ZVStringRef line = nullptr, name = nullptr;
        ok = ZVStringCopySubstring(text, lines[i].offset, lines[i].length, line) &&
             ZVTheColorHost.Get().ParseColorWithName(line, colors[i], name);
        // Cuts each channel to its high byte and rebuilds the colour from an opaque pixel, so
        // listed colours have the same form as those made by SetColor.
        if (ok)
            ZVColorFromPixel(ZVPixelCompose(0xFF, uint8_t(colors[i].red >> 8), uint8_t(colors[i].green >> 8),
                                            uint8_t(colors[i].blue >> 8)),
                             colors[i]);
        ZVValueRelease(line);
        ZVValueRelease(name);
    }
    ZVMemoryDeallocate(lines);
    if (!ok)
    {
        ZVMemoryDeleteArray(colors);
        return false;
    }
    r_colors = colors;
    r_count = count;
    return true;
}

// ---- Median cut ---------------------------------------------------------------------------------

namespace
{
// A distinct colour and the number of pixels that have it. Its channels are an array so that a box
// can sort and split on whichever axis it picks.
struct CountedColor
{
    uint8_t channel[3]; // red, green, blue
    uint32_t count;
};

// A run of the entries array. Boxes own no entries: splitting one reorders its own run and divides
// it in two, so the runs never overlap.
struct Box
{
    uint32_t pixel_count;
    uint32_t pixels_before;
    uint32_t first, last; // entries first to last inclusive
    uint8_t minimum[3], maximum[3];
    uint8_t widest, axis;
    uint32_t volume;
    Box *next;
};

// Recomputes everything from first and last, which must name at least one entry. It is run again
// on both halves after a split.
void BoxInitialize(Box &box, const CountedColor *entries)
{
    box.pixel_count = 0;
    for (int c = 0; c < 3; c++)
        box.minimum[c] = 255, box.maximum[c] = 0;
    for (uint32_t i = box.first; i <= box.last; i++)
    {
        box.pixel_count += entries[i].count;
        for (int c = 0; c < 3; c++)
        {
            box.minimum[c] = std::min(box.minimum[c], entries[i].channel[c]);
            box.maximum[c] = std::max(box.maximum[c], entries[i].channel[c]);
        }
    }
    box.widest = 0, box.axis = 0, box.volume = 1;
    for (uint8_t c = 0; c < 3; c++)
    {
        uint8_t extent = uint8_t(box.maximum[c] - box.minimum[c]);
        if (extent > box.widest)
            box.widest = extent, box.axis = c;
        // Adding 1 to each extent makes a box of a single colour volume 1. Red 10 to 13, green 5
        // to 5 and blue 0 to 1 give 4 * 1 * 2 = 8, with red as the axis. The maximum, 256 cubed,
        // fits in 32 bits.
        box.volume *= uint32_t(extent) + 1;
    }
}

// A ranks ahead of B by its pixel share times its volume.
bool RanksAhead(const Box &a, const Box &b)
{
    uint64_t m = std::max(a.pixel_count, b.pixel_count);
    if (m == 0)
        return false;
    // Counts are scaled to 0 to 255 against the larger of the two. With 100 pixels and volume 512
    // against 50 pixels and volume 2000 the scores are 510 and 992, so the smaller but more spread
    // box goes first.
    return uint64_t(a.pixel_count) * 255 / m * a.volume / 256 > uint64_t(b.pixel_count) * 255 / m * b.volume / 256;
}

struct BoxLists
{
    Box *splittable = nullptr;
    Box *finished = nullptr;
    uint32_t count = 0;
};

void BoxInsert(BoxLists &lists, Box *box)
{
    lists.count++;
    // Entries are distinct colours, so volume 1 means a single entry that cannot be divided. It
    // still counts towards the palette size.
    if (box->volume == 1)
    {
        box->next = lists.finished;
        lists.finished = box;
        return;
    }
    Box **place = &lists.splittable;
    // Stops at the first box that does not rank ahead, so a new box goes before its equals. The
    // head is the next one to be split.
    while (*place != nullptr && RanksAhead(**place, *box))
        place = &(*place)->next;
    box->next = *place;
    *place = box;
}

bool MedianCut(CountedColor *entries, uint32_t entry_count, uint32_t n, ZVColor *palette)
{
    // Every split makes one box more, so n boxes (at most entry_count) are all there are.
    Box *boxes;
    // The first box is placed even when n is 0, hence at least one. The loop below splits only
    // while there are fewer than n boxes, so the pool is never overrun.
    if (!ZVMemoryNewArray(std::max(n, 1u), boxes))
        return false;
    uint32_t used = 0;
    BoxLists lists;
    Box *first = &boxes[used++];
    first->first = 0, first->last = entry_count - 1, first->pixels_before = 0;
    BoxInitialize(*first, entries);
    BoxInsert(lists, first);
    while (lists.count < n && lists.splittable != nullptr)
    {
        Box *box = lists.splittable;
        lists.splittable = box->next;
        lists.count--;
        uint8_t axis = box->axis;
        auto by_axis = [axis](const CountedColor &a, const CountedColor &b) { return a.channel[axis] < b.channel[axis]; };
        std::sort(entries + box->first, entries + box->last + 1, by_axis);
        // The rank of the lower median pixel, counted from 0. With counts 3, 1 and 4 the rank is
        // 3; seen reaches 3, then 4, so the second entry is the median.
        uint32_t rank = (box->pixel_count - 1) / 2, seen = 0, median = box->first;
        for (uint32_t i = box->first; i <= box->last; i++)
        {
            seen += entries[i].count;
            if (seen > rank)
            {
                median = i;
                break;
            }
        }
        int32_t f = entries[median].channel[axis], lo = box->minimum[axis], hi = box->maximum[axis];
        // Splits halfway between the median and the farther end: a range of 0 to 100 with its
        // median at 80 splits at 40, with its median at 20 at 60. As hi exceeds lo here, the split
        // is at least lo and below hi, so both halves get an entry.
        int32_t split = f - lo > hi - f ? (f + lo) / 2 : (hi + f) / 2;
        // Sorted on the axis, the entries at most the split value are already at the front.
        uint32_t cut = box->first;
        while (cut <= box->last && entries[cut].channel[axis] <= split)
            cut++;
        // The low half reuses the box being split, so high must take over box->last before
        // low->last overwrites it.
        Box *low = box, *high = &boxes[used++];
        high->first = cut, high->last = box->last;
        low->last = cut - 1;
        BoxInitialize(*low, entries);
        BoxInitialize(*high, entries);
        high->pixels_before = low->pixels_before + low->pixel_count;
        BoxInsert(lists, low);
        BoxInsert(lists, high);
    }
    while (lists.splittable != nullptr)
    {
        Box *box = lists.splittable;
        lists.splittable = box->next;
        box->next = lists.finished;
        lists.finished = box;
    }
    uint32_t i = 0;
    for (Box *box = lists.finished; box != nullptr && i < n; box = box->next)
    {
        uint64_t sum[3] = {0, 0, 0}, total = box->pixel_count;
        for (uint32_t e = box->first; e <= box->last; e++)
            for (int c = 0; c < 3; c++)
                sum[c] += uint64_t(entries[e].count) * entries[e].channel[c];
        // The mean weighted by pixels, with half the total added to round to nearest: three pixels
        // of 10 and one of 20 give (50 + 2) / 4 = 13. The total is never 0, since every box has an
        // entry and every entry a pixel.
        SetColor(palette[i++], uint32_t((sum[0] + total / 2) / total), uint32_t((sum[1] + total / 2) / total),
                 uint32_t((sum[2] + total / 2) / total));
    }
    for (; i < n; i++)
        SetColor(palette[i], 0, 0, 0);
    ZVMemoryDeleteArray(boxes);
    return true;
}

// Unique for each colour, with blue weighing most: red 1, green 2, blue 3 gives 1 + 512 + 196608 =
// 197121. Equal colours therefore end up side by side after sorting.
uint32_t SortKey(const CountedColor &c) { return c.channel[0] + (c.channel[1] << 8) + (c.channel[2] << 16); }
} // namespace

bool ZVImageOptimalPalette(const ZVImageBitmap *bitmap, uint32_t count, ZVColor *&x_palette)
{
    CountedColor *entries;
    uint64_t pixels = uint64_t(bitmap->width) * bitmap->height;
    // Room for one entry per pixel, the most that can be needed. The limit also keeps the 32-bit
    // pixel counts of the boxes from overflowing.
    if (pixels > UINT32_MAX || !ZVMemoryNewArray(uint32_t(pixels), entries))
        return false;
    uint32_t used = 0;
    for (uint32_t y = 0; y < bitmap->height; y++)
    {
        const uint32_t *row = ZVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; x++)
            if (ZVPixelGetAlpha(row[x]) != 0)
                entries[used++] = {{ZVPixelGetRed(row[x]), ZVPixelGetGreen(row[x]), ZVPixelGetBlue(row[x])}, 1};
    }
    uint32_t distinct = used;
    if (used >= 2)
    {
        std::sort(entries, entries + used, [](const CountedColor &a, const CountedColor &b) { return SortKey(a) < SortKey(b); });
        distinct = 0;
        // Merges runs of equal colours in place. distinct never passes i, so no entry is
        // overwritten before it is read: A, A, B becomes A with count 2 and B with count 1.
        for (uint32_t i = 0; i < used; i++)
        {
            if (distinct > 0 && SortKey(entries[distinct - 1]) == SortKey(entries[i]))
                entries[distinct - 1].count += entries[i].count;
            else
                entries[distinct++] = entries[i];
        }
    }
    bool made_palette = x_palette == nullptr;
    if (made_palette && !ZVMemoryNewArray(count, x_palette))
    {
        ZVMemoryDeleteArray(entries);
        return false;
    }
    bool ok = true;
    // Cutting is needed only when there are too many colours, which also guarantees MedianCut at
    // least one entry. Otherwise the colours are kept exactly, in SortKey order, and the spare
    // places turn black.
    if (distinct > count)
        ok = MedianCut(entries, distinct, count, x_palette);
    else
        for (uint32_t i = 0; i < count; i++)
            if (i < distinct)
                SetColor(x_palette[i], entries[i].channel[0], entries[i].channel[1], entries[i].channel[2]);
            else
                SetColor(x_palette[i], 0, 0, 0);
    ZVMemoryDeleteArray(entries);
    // Only an array made here is freed. MedianCut can fail only before it writes to the palette,
    // so a caller's array keeps its contents.
    if (!ok && made_palette)
    {
        ZVMemoryDeleteArray(x_palette);
        x_palette = nullptr;
    }
    return ok;
}

namespace
{
// Onto the display's fixed palette.
void DisplayPalette(ZVColor (&r_palette)[255])
{
    for (uint32_t i = 0; i < 255; i++)
        r_palette[i] = ZVDisplayGetPaletteColor(i);
}

bool QuantizeOntoDisplayPalette(const ZVImageBitmap *bitmap, bool dither, ZVImageIndexedBitmap *&r_indexed)
{
    // 255 colours leave one of the 256 byte indexes free for the transparent entry that the true
    // argument below may call for.
    ZVColor palette[255];
    DisplayPalette(palette);
    return ZVImageQuantize(bitmap, palette, 255, dither, true, r_indexed);
}
} // namespace

bool ZVImageBitmapReduce(const ZVImageBitmap *bitmap, bool dither, ZVImageIndexedBitmap *&r_indexed)
{
    return ZVImageBitmapReduceExact(bitmap, r_indexed) || QuantizeOntoDisplayPalette(bitmap, dither, r_indexed);
}

bool ZVImageBitmapReduceConsumed(ZVImageBitmap *&x_bitmap, bool dither, ZVImageIndexedBitmap *&r_indexed)
{
    // When the exact way fails, x_bitmap must still hold the bitmap, because QuantizeConsumed then
    // takes it over and sets the reference to null.
    if (ZVImageBitmapReduceExactInPlace(x_bitmap, r_indexed))
        return true;
    ZVColor palette[255];
    DisplayPalette(palette);
    return QuantizeConsumed(x_bitmap, palette, 255, dither, true, r_indexed);
}
