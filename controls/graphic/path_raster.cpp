// The path rasteriser. Points arrive with 8 fraction bits and are scan-converted at 7 (128
// sub-pixel units per pixel). Every edge deposits a cover (signed height) and an area term into
// each cell it crosses; the cells are sorted by row and column and swept, the running cover
// giving the coverage of the runs between cells.
//
// Cells keep 16-bit biased coordinates so that they sort as unsigned numbers, so edges are
// clipped to +/-32,767 pixels before they reach the cells: parts above or below are dropped,
// parts left or right are pressed onto the limit, where they keep the cover they carry into the
// row. Areas and covers are 32-bit: one piece on a cell's right boundary alone adds 32,768.
#include "controls/graphic/path_raster.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "foundation/foundation.h"

namespace
{
constexpr uint32_t kIntArrayMaximum = 0x80000000u;
constexpr uint32_t kCellInitial = 8192;
constexpr uint32_t kCellMaximum = 8388608;
// Marks a writer's pending cell as unused. Set in both coordinates it also forms the end marker of
// the cell list: its key 0xFFFFFFFF is the largest possible, so it sorts last.
constexpr uint16_t kCellNone = 65535;
constexpr int64_t kLimit = 32767 * 128; // the farthest coordinate a cell takes, in 1/128 pixel

struct Cell
{
    uint16_t x, y; // pixel + 32768
    // Twice the signed area between the cell's left side and the edge pieces. A vertical edge 32
    // units into the cell, crossing its full height, gives (32 + 32) * 128 = 8192.
    int32_t area;
    // Signed height of the pieces in 1/128 pixel, positive where y grows along the edge; one edge
    // through the full row gives 128.
    int32_t cover;
};

// The row takes the high half, so it outranks the column. Thanks to the bias, column -1 (32767)
// sorts before column 0 (32768).
inline uint32_t CellKey(const Cell &cell) { return uint32_t(cell.y) << 16 | cell.x; }

// The cell buffer, shared by every call.
struct CellBuffer
{
    Cell *cells = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    ~CellBuffer() { ZVMemoryDeallocate(cells); }
};
// Rasterising resets the count and may move the block, while the sweep holds a plain pointer into
// it. One call must therefore end before the next begins, and a sink must not start another fill
// from its callbacks.
CellBuffer g_cells;

// Makes room for `more` cells beyond the count and creates the block on first use. False means the
// cell limit or memory is exhausted; count and capacity then still describe the cells collected so
// far. The block may move, so pointers into it must be read again afterwards.
bool CellsReserve(uint64_t more)
{
    if (g_cells.cells == nullptr)
    {
        void *block;
        if (!ZVMemoryAllocate(kCellInitial * sizeof(Cell), block))
            return false;
        g_cells.cells = static_cast<Cell *>(block);
        g_cells.capacity = kCellInitial;
    }
    uint64_t needed = uint64_t(g_cells.count) + more;
    if (needed <= g_cells.capacity)
        return true;
    if (needed > kCellMaximum)
        return false;
    uint64_t capacity = g_cells.capacity;
    // With 8,192 cells of capacity, 8,000 in use and 500 more wanted, needed is 8,500 and the
    // capacity becomes 16,384.
    while (capacity < needed)
        capacity *= 2;
    if (capacity > kCellMaximum)
        capacity = kCellMaximum;
    void *resized;
    if (!ZVMemoryReallocate(g_cells.cells, size_t(capacity) * sizeof(Cell), resized))
        return false;
    g_cells.cells = static_cast<Cell *>(resized);
    g_cells.capacity = uint32_t(capacity);
    return true;
}

// Back to the initial size after a call that needed more.
void CellsTrim()
{
    g_cells.count = 0;
    if (g_cells.capacity <= kCellInitial)
        return;
    // If shrinking fails, the larger capacity stays recorded and the next call simply starts with
    // it.
    void *resized;
    if (ZVMemoryReallocate(g_cells.cells, kCellInitial * sizeof(Cell), resized))
    {
        g_cells.cells = static_cast<Cell *>(resized);
        g_cells.capacity = kCellInitial;
    }
}

// Division rounding towards minus infinity. Plain division would give -1 / 128 = 0 and put a point
// just left of pixel 0 into column 0; here the result is -1. The divisor may be negative too, as
// it is for edges running left or up.
int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        q -= 1;
    return q;
}

// Collects the pieces of one polygon's edges into the pending cell.
struct CellWriter
{
    Cell pending{kCellNone, kCellNone, 0, 0};

    // Writes without checking the capacity: ClippedEdge reserves for the flushes within an edge,
    // and ZVRasterRasterise for the last one of a polygon.
    void Flush()
    {
        // Cells with neither area nor cover change nothing and are left out. A piece pressed onto
        // the right limit falls in column 32,767, which is stored as 65535 and so is dropped here
        // as well; its cover would count only from that column rightwards.
        if (pending.x != kCellNone && (pending.area != 0 || pending.cover != 0))
            g_cells.cells[g_cells.count++] = pending;
        pending.area = pending.cover = 0;
    }
    void Move(int64_t column, int64_t row)
    {
        uint16_t x = uint16_t(column + 32768), y = uint16_t(row + 32768);
        // Successive pieces in one cell add up in the pending cell, across edges of the polygon
        // too. A cell that is left and entered again later gives a second entry with the same key,
        // which the sweep adds to the first.
        if (x == pending.x && y == pending.y)
            return;
        Flush();
        pending.x = x;
        pending.y = y;
    }
    // A piece that lies within one cell.
    void Piece(int64_t xa, int64_t ya, int64_t xb, int64_t yb)
    {
        // The smaller coordinate picks the cell, so a piece from x = 100 to 128 belongs to column
        // 0 with fractions 100 and 128, whichever way it runs.
        int64_t column = FloorDiv(xa < xb ? xa : xb, 128), row = FloorDiv(ya < yb ? ya : yb, 128);
        Move(column, row);
        int64_t fxa = xa - column * 128, fxb = xb - column * 128, dy = yb - ya;
        pending.cover += int32_t(dy);
        // The sum of both fractions is twice the mean distance from the left side, which saves a
        // halving and its rounding. A full cell thus measures 256 * 128 = 32,768.
        pending.area += int32_t((fxa + fxb) * dy);
    }
    // A piece of an edge within one cell row, split at column boundaries.
    void RowPiece(int64_t xa, int64_t ya, int64_t xb, int64_t yb)
    {
        int64_t dx = xb - xa, dy = yb - ya;
        if (dx == 0)
        {
            Piece(xa, ya, xb, yb);
            return;
        }
        int64_t step = dx > 0 ? 128 : -128;
        // The first boundary lies strictly beyond the start in the direction of travel: from 256
        // it is 384 going right and 128 going left.
        int64_t boundary = dx > 0 ? (FloorDiv(xa, 128) + 1) * 128 : FloorDiv(xa - 1, 128) * 128;
        int64_t px = xa, py = ya;
        while (dx > 0 ? boundary < xb : boundary > xb)
        {
            // Measured from the start of the piece and not from the last boundary, so rounding
            // does not build up from column to column.
            int64_t y = ya + FloorDiv((boundary - xa) * dy, dx);
            Piece(px, py, boundary, y);
            px = boundary;
            py = y;
            boundary += step;
        }
        // The last piece ends on the exact yb, so the covers of all pieces add up to yb - ya
        // whatever the rounding in between.
        Piece(px, py, xb, yb);
    }
    // An edge already within the limits, split at row boundaries.
    void Edge(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
    {
        // A horizontal edge has no height and so adds neither cover nor area. Leaving here also
        // keeps dy from being zero in the division below.
        if (y1 == y2)
            return;
        int64_t dx = x2 - x1, dy = y2 - y1;
        int64_t step = dy > 0 ? 128 : -128;
        int64_t boundary = dy > 0 ? (FloorDiv(y1, 128) + 1) * 128 : FloorDiv(y1 - 1, 128) * 128;
        int64_t px = x1, py = y1;
        while (dy > 0 ? boundary < y2 : boundary > y2)
        {
            // Same scheme as in RowPiece with the axes exchanged: x is rounded down at the row
            // boundary, and both neighbouring row pieces use that same point, so the edge stays
            // connected.
            int64_t x = x1 + FloorDiv((boundary - y1) * dx, dy);
            RowPiece(px, py, x, boundary);
            px = x;
            py = boundary;
            boundary += step;
        }
        RowPiece(px, py, x2, y2);
    }
};

int64_t Clamp(int64_t v) { return v < -kLimit ? -kLimit : v > kLimit ? kLimit : v; }

// Clips an edge to the rows within the limits and presses what lies left or right of them onto
// the limit, then deposits it.
bool ClippedEdge(CellWriter &writer, int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    // Edges wholly above or below carry no cover into a row that is kept. Past this test the edge
    // has some part between the limits, so clipping cannot make y1 and y2 equal.
    if (y1 == y2 || (y1 <= -kLimit && y2 <= -kLimit) || (y1 >= kLimit && y2 >= kLimit))
        return true;
    // Both helpers see the current end points, so x1 must be computed before y1 is replaced.
    // Coordinates come from 32-bit values halved, so differences reach at most 2^31 and the
    // products 2^62, which fits 64 bits.
    auto xat = [&](int64_t y) { return x1 + FloorDiv((y - y1) * (x2 - x1), y2 - y1); };
    auto yat = [&](int64_t x) { return y1 + FloorDiv((x - x1) * (y2 - y1), x2 - x1); };
    if (y1 < -kLimit || y1 > kLimit)
    {
        int64_t y = Clamp(y1);
        x1 = xat(y);
        y1 = y;
    }
    if (y2 < -kLimit || y2 > kLimit)
    {
        int64_t y = Clamp(y2);
        x2 = xat(y);
        y2 = y;
    }
    // Split where the edge crosses the left or right limit; each part then lies on one side.
    int64_t xs[4] = {x1}, ys[4] = {y1};
    int n = 1;
    // The limits are taken in the order the edge meets them, which keeps the split points in
    // sequence. With two crossings at most, four entries are enough.
    const int64_t limits[2] = {x1 < x2 ? -kLimit : kLimit, x1 < x2 ? kLimit : -kLimit};
    for (int64_t limit : limits)
        if ((x1 < limit && limit < x2) || (x2 < limit && limit < x1))
        {
            xs[n] = limit;
            ys[n] = yat(limit);
            n++;
        }
    xs[n] = x2;
    ys[n] = y2;
    n++;
    for (int i = 0; i + 1 < n; i++)
    {
        // A part outside has both ends clamped to the same x and becomes a vertical edge of
        // unchanged height; a part inside is not altered.
        int64_t ax = Clamp(xs[i]), bx = Clamp(xs[i + 1]);
        int64_t columns = (ax > bx ? ax - bx : bx - ax) / 128 + 2;
        int64_t rows = (ys[i] > ys[i + 1] ? ys[i] - ys[i + 1] : ys[i + 1] - ys[i]) / 128 + 2;
        // An upper bound on the cells the part can flush, counting crossed columns and rows with a
        // margin. From (0, 0) to (1280, 384) it reserves 12 + 5 + 1 = 18.
        if (!CellsReserve(uint64_t(columns + rows + 1)))
            return false;
        writer.Edge(ax, ys[i], bx, ys[i + 1]);
    }
    return true;
}

// Quicksort by row, then column, with a median-of-three pivot and an explicit stack; short runs
// are finished by insertion sort.
void SortCells(Cell *cells, uint32_t count)
{
    struct Range { int64_t lo, hi; };
    Range stack[64];
    int top = 0;
    stack[top++] = {0, int64_t(count) - 1};
    while (top > 0)
    {
        Range range = stack[--top];
        int64_t lo = range.lo, hi = range.hi;
        while (hi - lo + 1 >= 10)
        {
            // Ordering the three samples leaves a key no larger than the pivot at lo and one no
            // smaller at hi, so the two scans below stop inside the range.
            int64_t mid = lo + (hi - lo) / 2;
            if (CellKey(cells[mid]) < CellKey(cells[lo]))
                std::swap(cells[mid], cells[lo]);
            if (CellKey(cells[hi]) < CellKey(cells[lo]))
                std::swap(cells[hi], cells[lo]);
            if (CellKey(cells[hi]) < CellKey(cells[mid]))
                std::swap(cells[hi], cells[mid]);
            uint32_t pivot = CellKey(cells[mid]);
            int64_t i = lo, j = hi;
            while (i <= j)
            {
                while (CellKey(cells[i]) < pivot)
                    i++;
                while (CellKey(cells[j]) > pivot)
                    j--;
                // Keys equal to the pivot are swapped as well, so i and j both move on and long
                // runs of equal keys are divided evenly.
                if (i <= j)
                {
                    std::swap(cells[i], cells[j]);
                    i++;
                    j--;
                }
            }
            // The larger part waits on the stack, so it never holds more than log2(count).
            if (j - lo < hi - i)
            {
                stack[top++] = {i, hi};
                hi = j;
            }
            else
            {
                stack[top++] = {lo, j};
                lo = i;
            }
        }
        for (int64_t i = lo + 1; i <= hi; i++)
        {
            Cell cell = cells[i];
            int64_t j = i - 1;
            while (j >= lo && CellKey(cells[j]) > CellKey(cell))
            {
                cells[j + 1] = cells[j];
                j--;
            }
            cells[j + 1] = cell;
        }
    }
}

// Turns a signed, doubled area into 0 to 255. One full winding is 32,768, which the shift makes
// 256. The edge 32 units into a cell gives 32,768 - 8,192 = 24,576 and so 192, three quarters.
uint8_t Alpha(int64_t a, bool even_odd)
{
    int64_t t = a >> 7;
    if (a < 0)
        t = -t;
    if (!even_odd)
        return uint8_t(t > 255 ? 255 : t);
    // Even-odd coverage repeats every two windings, or 512. It rises to 256 and falls again: 300
    // becomes 212, and 512 becomes 0. Exactly 256 would not fit a byte and is given as 255.
    int64_t u = t & 511;
    return uint8_t(u > 256 ? 512 - u : u == 256 ? 255 : u);
}

// Needs sorted cells. A sink that takes rows gets one coverage buffer per row that has cells;
// other sinks get spans. Sink calls run Begin, then an Advance before the output of each such row,
// then End. If the row buffer cannot be allocated, the sink is not called at all.
void Sweep(ZVRasterSpanSink *sink, const ZVRectangle &clip, bool even_odd)
{
    const Cell *cells = g_cells.cells;
    uint32_t count = g_cells.count, i = 0;
    int32_t top = clip.y, bottom = int32_t(clip.y) + clip.height;
    int32_t left = clip.x, right = int32_t(clip.x) + clip.width;
    uint8_t *coverage = nullptr;
    bool rows = sink->TakesRows();
    if (rows)
    {
        void *block;
        if (!ZVMemoryAllocate(clip.width, block))
            return;
        coverage = static_cast<uint8_t *>(block);
    }
    auto row_of = [&](uint32_t k) { return int32_t(cells[k].y) - 32768; };
    auto column_of = [&](uint32_t k) { return int32_t(cells[k].x) - 32768; };
    while (i < count && cells[i].y != kCellNone && row_of(i) < top)
        i++;
    sink->Begin(top);
    int32_t previous = top;
    while (i < count && cells[i].y != kCellNone && row_of(i) < bottom)
    {
        int32_t row = row_of(i);
        // Rows without cells are not visited, so the step may be larger than one; it is zero when
        // the first row is the clip's top.
        sink->Advance(row - previous);
        previous = row;
        uint16_t row_key = cells[i].y;
        auto same = [&](uint32_t k) { return k < count && cells[k].y == row_key; };
        int64_t cover = 0;
        bool had_left = false;
        // Cells left of the clip are not drawn, but their cover still decides how the pixels from
        // the left side onwards are filled.
        while (same(i) && column_of(i) < left)
        {
            cover += cells[i].cover;
            had_left = true;
            i++;
        }
        int32_t current = left;
        if (!had_left && same(i))
        {
            if (column_of(i) >= right)
            {
                // Nothing in this row reaches the clip. A row sink is still told of it, with an
                // empty range.
                if (rows)
                    sink->Row(column_of(i), column_of(i), coverage);
                while (same(i))
                    i++;
                continue;
            }
            // Without cells to the left, nothing is covered before the first cell, so the row
            // handed over can start there.
            if (rows)
                current = column_of(i);
        }
        int32_t first = current;
        while (current < right)
        {
            if (same(i) && column_of(i) == current)
            {
                int64_t area = 0;
                while (same(i) && column_of(i) == current)
                {
                    cover += cells[i].cover;
                    area += cells[i].area;
                    i++;
                }
                // A zero area, as from an edge exactly on the cell's left side, means the pixel
                // has the same coverage as those after it. It then falls through and becomes the
                // start of the run below.
                if (area != 0)
                {
                    // The cover counts the whole pixel width (256 in doubled units); the area
                    // takes away the part left of the edges.
                    uint8_t alpha = Alpha(cover * 256 - area, even_odd);
                    if (coverage != nullptr)
                        coverage[current - left] = alpha;
                    else if (alpha != 0)
                        sink->Span(current, current + 1, alpha);
                    current++;
                    continue;
                }
            }
            // The run ends at the next cell or the clip's right side. Cells at the current column
            // are already consumed, so next lies beyond current and the loop advances.
            int32_t next = same(i) ? column_of(i) : right;
            if (next > right)
                next = right;
            if (next > current)
            {
                uint8_t alpha = Alpha(cover * 256, even_odd);
                if (coverage != nullptr)
                    memset(coverage + (current - left), alpha, size_t(next - current));
                else
                    sink->Span(current, next, alpha);
                current = next;
            }
        }
        if (coverage != nullptr)
            sink->Row(first, current, coverage + (first - left));
        // Cells right of the clip are skipped, as the cover starts from zero again in the next
        // row.
        while (same(i))
            i++;
    }
    sink->End();
    ZVMemoryDeallocate(coverage);
}
} // namespace

// ---- Integer arrays -----------------------------------------------------------------------------------

bool ZVIntArrayMake(ZVIntArray &array, uint32_t initial)
{
    // An array that already has storage keeps it and is just emptied; `initial` is then ignored.
    if (array.data != nullptr)
    {
        array.count = 0;
        return true;
    }
    void *block;
    if (!ZVMemoryAllocate(size_t(initial) * sizeof(int32_t), block))
        return false;
    array.data = static_cast<int32_t *>(block);
    array.count = 0;
    array.capacity = initial;
    return true;
}

// Guarantees room for n more values without changing the count. Growth may move the data, so
// earlier pointers into it become stale.
bool ZVIntArrayEnsure(ZVIntArray &array, uint32_t n)
{
    if (array.capacity - array.count >= n)
        return true;
    if (uint64_t(array.count) + n > kIntArrayMaximum)
        return false;
    uint64_t capacity = array.capacity != 0 ? array.capacity : 16;
    // Doubles until the size exceeds the old capacity plus n: a full array of 256 that needs one
    // more grows to 512.
    while (capacity <= uint64_t(array.capacity) + n)
        capacity *= 2;
    if (capacity > kIntArrayMaximum)
        capacity = kIntArrayMaximum;
    void *resized;
    if (!ZVMemoryReallocate(array.data, size_t(capacity) * sizeof(int32_t), resized))
        return false;
    array.data = static_cast<int32_t *>(resized);
    array.capacity = uint32_t(capacity);
    return true;
}

bool ZVIntArrayAppend(ZVIntArray &array, int32_t value)
{
    if (!ZVIntArrayEnsure(array, 1))
        return false;
    array.data[array.count++] = value;
    return true;
}

bool ZVIntArrayAppendPoint(ZVIntArray &array, int32_t x, int32_t y)
{
    if (!ZVIntArrayEnsure(array, 2))
        return false;
    array.data[array.count++] = x;
    array.data[array.count++] = y;
    return true;
}

void ZVIntArrayFree(ZVIntArray &array)
{
    ZVMemoryDeallocate(array.data);
    // Back to the default state, so the freed pointer is not kept.
    array = ZVIntArray();
}

void ZVRasterPolygonSetFree(ZVRasterPolygonSet &set)
{
    ZVIntArrayFree(set.counts);
    ZVIntArrayFree(set.points);
}

// ---- Flattening ------------------------------------------------------------------------------------

namespace
{
// Squared distance, in (1/256 pixel)^2, from a point to the nearest point of a chord.
int64_t ChordDistance(int32_t px, int32_t py, int32_t ax, int32_t ay, int32_t bx, int32_t by)
{
    int64_t dx = int64_t(bx) - ax, dy = int64_t(by) - ay;
    int64_t nx = ax, ny = ay;
    if (dx != 0 || dy != 0)
    {
        // Position of the point's projection along the chord. Beyond either end the distance is
        // taken to that end, and a chord of no length counts as a single point.
        double t = (double(px - int64_t(ax)) * double(dx) + double(py - int64_t(ay)) * double(dy)) /
                   (double(dx) * double(dx) + double(dy) * double(dy));
        if (t >= 1)
            nx = bx, ny = by;
        else if (t > 0)
            nx = int64_t(ax + t * double(dx)), ny = int64_t(ay + t * double(dy));
    }
    int64_t ex = px - nx, ey = py - ny;
    return ex * ex + ey * ey;
}

// The sum is formed in 64 bits, since two large 32-bit coordinates could overflow before the
// halving.
int32_t Half(int32_t a, int32_t b) { return int32_t((int64_t(a) + b) / 2); }
} // namespace

// Halves the curve until its control points lie near the chord and passes the end of each piece to
// proc, in order along the curve. The start point is not passed on, so the caller must add it.
// Returns false as soon as proc does.
bool ZVRasterFlattenCurve(const int32_t *points, bool cubic, ZVRasterCurvePieceProc proc, void *context)
{
    constexpr int kDepth = 16;
    int32_t stack[kDepth][8];
    int n = cubic ? 8 : 6;
    memcpy(stack[0], points, size_t(n) * sizeof(int32_t));
    int top = 1;
    while (top > 0)
    {
        int32_t *p = stack[top - 1];
        bool flat;
        // 256 is 16 squared, so flat means that the control points are less than 16/256 = 1/16
        // pixel from the chord. With a chord from (0, 0) to (512, 0), a control point at (256, 10)
        // gives 100 and passes; (256, 20) gives 400 and causes a split.
        if (cubic)
            flat = ChordDistance(p[2], p[3], p[0], p[1], p[6], p[7]) < 256 &&
                   ChordDistance(p[4], p[5], p[0], p[1], p[6], p[7]) < 256;
        else
            flat = ChordDistance(p[2], p[3], p[0], p[1], p[4], p[5]) < 256;
        // With all slots in use there is no room for another half, so the top piece is passed on
        // as it is. The limit is on waiting pieces, not on halvings.
        if (flat || top == kDepth)
        {
            top--;
            if (!proc(context, p[n - 2], p[n - 1]))
                return false;
            continue;
        }
        // The second half stays where the piece was, the first goes on top.
        int32_t *first = stack[top];
        int32_t q[8];
        // A copy is needed because the second half overwrites p while the original points are
        // still being read.
        memcpy(q, p, sizeof(q));
        if (cubic)
        {
            int32_t ab[2] = {Half(q[0], q[2]), Half(q[1], q[3])}, bc[2] = {Half(q[2], q[4]), Half(q[3], q[5])},
                    cd[2] = {Half(q[4], q[6]), Half(q[5], q[7])};
            int32_t abc[2] = {Half(ab[0], bc[0]), Half(ab[1], bc[1])}, bcd[2] = {Half(bc[0], cd[0]), Half(bc[1], cd[1])};
            int32_t m[2] = {Half(abc[0], bcd[0]), Half(abc[1], bcd[1])};
            const int32_t a[8] = {q[0], q[1], ab[0], ab[1], abc[0], abc[1], m[0], m[1]};
            const int32_t b[8] = {m[0], m[1], bcd[0], bcd[1], cd[0], cd[1], q[6], q[7]};
            memcpy(p, b, sizeof(b));
            memcpy(first, a, sizeof(a));
        }
        else
        {
            int32_t ab[2] = {Half(q[0], q[2]), Half(q[1], q[3])}, bc[2] = {Half(q[2], q[4]), Half(q[3], q[5])};
            int32_t m[2] = {Half(ab[0], bc[0]), Half(ab[1], bc[1])};
            const int32_t a[6] = {q[0], q[1], ab[0], ab[1], m[0], m[1]};
            const int32_t b[6] = {m[0], m[1], bc[0], bc[1], q[4], q[5]};
            memcpy(p, b, sizeof(b));
            memcpy(first, a, sizeof(a));
        }
        top++;
    }
    return true;
}

namespace
{
// Builds contours in the polygon set. The points of the open contour lie from start to the end of
// the array; their number enters counts when the contour ends.
struct Flattener
{
    ZVRasterPolygonSet *set;
    uint32_t start = 0; // index of the contour's first coordinate
    uint32_t points = 0;
    // The current point: the last one appended, or the origin before the first command.
    int32_t cx = 0, cy = 0;

    bool Append(int32_t x, int32_t y)
    {
        // Repeated points would make edges of no length. The test on points lets a contour's first
        // point through, although MoveTo has already made it the current point.
        if (points > 0 && x == cx && y == cy)
            return true;
        if (!ZVIntArrayAppendPoint(set->points, x, y))
            return false;
        cx = x;
        cy = y;
        points++;
        return true;
    }
    bool EndContour()
    {
        ZVIntArray &p = set->points;
        // Two points or fewer enclose nothing; taking the count back to start removes them from
        // the array.
        if (points <= 2)
            p.count = start;
        else
        {
            // The first point is repeated at the end unless the path already returned to it. A
            // triangle is thus stored as 4 points, which the rasteriser reads as 3 edges.
            if ((p.data[start] != cx || p.data[start + 1] != cy) &&
                !ZVIntArrayAppendPoint(p, p.data[start], p.data[start + 1]))
                return false;
            if (!ZVIntArrayAppend(set->counts, int32_t((p.count - start) / 2)))
                return false;
        }
        start = p.count;
        points = 0;
        return true;
    }
};

bool FlattenPiece(void *context, int32_t x, int32_t y) { return static_cast<Flattener *>(context)->Append(x, y); }
} // namespace

// Overwrites r_set without freeing it, so it must not own arrays on entry. On success the caller
// frees it with ZVRasterPolygonSetFree; on failure it has been freed here.
bool ZVRasterFlatten(const ZVShapePath *path, ZVRasterPolygonSet &r_set)
{
    r_set = ZVRasterPolygonSet();
    if (!ZVIntArrayMake(r_set.counts, 256) || !ZVIntArrayMake(r_set.points, 1024))
    {
        ZVRasterPolygonSetFree(r_set);
        return false;
    }
    Flattener f;
    f.set = &r_set;
    const int32_t *p = path->points;
    bool ok = true;
    for (const uint8_t *c = path->commands; ok && *c != kZVShapePathEnd; c++)
        switch (*c)
        {
        case kZVShapePathMoveTo:
            // Ends the previous contour before the current point changes, because EndContour
            // compares that point with the contour's start.
            ok = f.EndContour();
            f.cx = p[0];
            f.cy = p[1];
            ok = ok && f.Append(p[0], p[1]);
            p += 2;
            break;
        case kZVShapePathLineTo:
            ok = f.Append(p[0], p[1]);
            p += 2;
            break;
        case kZVShapePathCubicTo:
        case kZVShapePathQuadraticTo:
        {
            bool cubic = *c == kZVShapePathCubicTo;
            int32_t curve[8] = {f.cx, f.cy};
            memcpy(curve + 2, p, (cubic ? 6 : 4) * sizeof(int32_t));
            // A curve that opens the path without a move starts at the origin. That point has to
            // be added here, as the flattening passes on end points only.
            if (f.points == 0)
                ok = f.Append(f.cx, f.cy);
            ok = ok && ZVRasterFlattenCurve(curve, cubic, FlattenPiece, &f);
            p += cubic ? 6 : 4;
            break;
        }
        default: // close: contours are closed anyway
            break;
        }
    // The last contour has no MoveTo after it and is ended here.
    if (!ok || !f.EndContour())
    {
        ZVRasterPolygonSetFree(r_set);
        return false;
    }
    return true;
}

// ---- Scan conversion ---------------------------------------------------------------------------------

void ZVRasterRasterise(ZVRasterSpanSink *sink, const ZVRectangle &clip, const ZVRasterPolygonSet &set, bool even_odd)
{
    g_cells.count = 0;
    if (!CellsReserve(0))
        return;
    const int32_t *p = set.points.data;
    bool ok = true;
    for (uint32_t polygon = 0; ok && polygon < set.counts.count; polygon++)
    {
        uint32_t n = uint32_t(set.counts.data[polygon]);
        CellWriter writer;
        for (uint32_t k = 0; ok && k + 1 < n; k++)
        {
            // Rounds from 8 to 7 fraction bits: 383 becomes 192, or 1.5 pixels. Widening first
            // keeps the + 1 from overflowing. A shared point rounds alike in both its edges, so
            // contours stay closed.
            int64_t x1 = (int64_t(p[2 * k]) + 1) >> 1, y1 = (int64_t(p[2 * k + 1]) + 1) >> 1;
            int64_t x2 = (int64_t(p[2 * k + 2]) + 1) >> 1, y2 = (int64_t(p[2 * k + 3]) + 1) >> 1;
            ok = ClippedEdge(writer, x1, y1, x2, y2);
        }
        ok = ok && CellsReserve(1);
        // The writer is discarded after each polygon, so its pending cell must be written out
        // here.
        if (ok)
            writer.Flush();
        p += 2 * size_t(n);
    }
    if (ok && CellsReserve(1))
    {
        g_cells.cells[g_cells.count++] = Cell{kCellNone, kCellNone, 0, 0};
        SortCells(g_cells.cells, g_cells.count);
        Sweep(sink, clip, even_odd);
    }
    // Runs after failures as well, so one large path does not keep its memory.
    CellsTrim();
}

// Flattens the path into polygons, rasterises them into the sink and frees them. A null path or a
// failed flattening draws nothing.
void ZVShapePathFill(const ZVShapePath *path, ZVRasterSpanSink *sink, const ZVRectangle &clip, bool even_odd)
{
    ZVRasterPolygonSet set;
    if (path == nullptr || !ZVRasterFlatten(path, set))
        return;
    ZVRasterRasterise(sink, clip, set, even_odd);
    ZVRasterPolygonSetFree(set);
}

// Gives 0 before the first rasterisation, and afterwards the initial size unless shrinking the
// buffer failed.
uint32_t __ZVRasterCellCapacity() { return g_cells.capacity; }
