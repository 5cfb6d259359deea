// numpy's version of the effects' soft mask, the judge of the mask blur and of the layer effects:
// an elliptical spread, then three box passes per axis, plain or blending two box widths, all in
// integer arithmetic, written with whole-array operations rather than running sums.
#pragma once

#include <string>

// Keeps a Python program as one string and hands out a reference to it, for tests to run and
// compare masks against. Its blur splits each radius into a whole-pixel spread, capped at 254, and
// a remainder that three box passes share, first along the rows and then, on the transposed mask,
// along the columns. It returns the grown mask with the margins it added horizontally and
// vertically.
inline const std::string &MaskBlurReference()
{
    // The text holds definitions only, so a caller adds the lines that call blur and print. With
    // rx 2.5 and fx 0, sx is 0, bx is 3 and wx is 255 - 128 = 127; split(3) gives 1, 1, 1, which
    // add up to the margin again. In box the two weights, 127 and 128 + 1, sum to 256, so blending
    // changes the strength by no more than rounding.
    static const std::string program = R"PY(
import numpy as np

def sums(rows, first, last, out_width):
    # For every output k the sum of source bytes k + first .. k + last (absent bytes are 0).
    h, w = rows.shape
    pad = 4 * out_width + 8
    padded = np.zeros((h, w + 2 * pad), dtype=np.int64)
    padded[:, pad:pad + w] = rows
    c = np.concatenate([np.zeros((h, 1), dtype=np.int64), np.cumsum(padded, axis=1)], axis=1)
    k = np.arange(out_width)
    return c[:, pad + k + last + 1] - c[:, pad + k + first]

def box(rows, r, weight):
    if r == 0:
        return rows
    out_width = rows.shape[1] + 2 * r
    outer = sums(rows, -2 * r, 0, out_width)
    if weight == 255:
        return (outer * ((1 << 24) // (2 * r + 1))) >> 24
    inner = sums(rows, -2 * r + 1, -1, out_width)
    iw = 255 - weight
    os_ = ((weight + (weight >> 7)) << 16) // (2 * r + 1)
    is_ = ((iw + (iw >> 7)) << 16) // (2 * r - 1)
    return np.minimum((outer * os_ + inner * is_) >> 24, 255)

def split(r):
    r1 = (r + 2) // 3
    rest = r - r1
    r2 = (rest + 1) // 2
    return [r1, r2, rest - r2]

def spread(src, sx, sy):
    h, w = src.shape
    out = np.zeros((h + 2 * sy, w + 2 * sx), dtype=bool)
    covered = src != 0
    for dy in range(-sy, sy + 1):
        for dx in range(-sx, sx + 1):
            if sx and sy:
                inside = sy * sy * dx * dx + sx * sx * dy * dy < sx * sx * sy * sy
            elif sy == 0:
                inside = dy == 0 and abs(dx) < sx
            else:
                inside = dx == 0 and abs(dy) < sy
            if inside:
                out[sy + dy:sy + dy + h, sx + dx:sx + dx + w] |= covered
    return np.where(out, 255, 0).astype(np.int64)

def blur(src, rx, ry, fx, fy):
    f32 = np.float32
    rx, ry = abs(f32(rx)), abs(f32(ry))
    sx = min(int(np.floor(rx * f32(fx))), 254)
    sy = min(int(np.floor(ry * f32(fy))), 254)
    bx = int(np.ceil(rx - f32(sx)))
    by = int(np.ceil(ry - f32(sy)))
    wx = 255 - int(np.floor((f32(bx) - (rx - f32(sx))) * f32(255) + f32(0.5)))
    wy = 255 - int(np.floor((f32(by) - (ry - f32(sy))) * f32(255) + f32(0.5)))
    m = src.astype(np.int64)
    if sx or sy:
        m = spread(m, sx, sy)
    for r in split(bx):
        m = box(m, r, wx)
    m = m.T
    for r in split(by):
        m = box(m, r, wy)
    return m.T, sx + bx, sy + by
)PY";
    // The string is static, so the reference stays good after the call.
    return program;
}
