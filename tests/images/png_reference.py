"""PNG fixtures and reference pixels for the PNG codec tests, with PIL as the judge.

  png_reference.py make DIR   writes a set of PNG files covering every colour type, bit depth,
                              interlacing, tRNS and gamma form (written here byte by byte, since
                              PIL writes only some of them), plus libpng's own test image when
                              it is installed, and beside each NAME.png a NAME.rgba with the
                              pixels PIL decodes, gamma-corrected as a screen gamma of 2.2 asks
  png_reference.py read DIR   writes NAME.rgba beside every NAME.png, as PIL decodes it

A .rgba file is width, height and a tolerance (little-endian 32-bit words), then the RGBA bytes.
"""
import os
import shutil
import struct
import sys
import zlib

from PIL import Image

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
LIBPNG_TEST_IMAGE = "/usr/share/doc/libpng-dev/examples/pngtest.png"


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def pack_row(samples, depth):
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, bits, acc = bytearray(), 0, 0
    for s in samples:
        acc = (acc << depth) | s
        bits += depth
        if bits == 8:
            out.append(acc)
            bits, acc = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def write_png(path, width, height, ctype, depth, pixel, interlace=False, plte=None, trns=None, extra=b""):
    """pixel(x, y) gives the tuple of samples of one pixel."""
    raw = bytearray()
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        xs = range(x0, width, dx)
        if not xs:
            continue
        for y in range(y0, height, dy):
            samples = [s for x in xs for s in pixel(x, y)]
            raw += b"\0" + pack_row(samples, depth)
    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, ctype, 0, 0, 1 if interlace else 0))
    data += extra
    if plte is not None:
        data += chunk(b"PLTE", b"".join(bytes(c) for c in plte))
    if trns is not None:
        data += chunk(b"tRNS", trns)
    data += chunk(b"IDAT", zlib.compress(bytes(raw)))
    data += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def sample(x, y, c, depth):
    """A pattern that reaches both ends of the range; 16-bit samples are v * 257 so that their
    high byte names them."""
    top = (1 << min(depth, 8)) - 1
    v = (x * 37 + y * 11 + c * 53) % (top + 1)
    if (x + y) % 5 == 0:
        v = top if c % 2 == 0 else 0
    return v * 257 if depth == 16 else v


def gama(value):
    return chunk(b"gAMA", struct.pack(">I", int(value * 100000)))


def make(folder):
    sizes = [(1, 1), (7, 5), (33, 9), (16, 16)]
    for ctype, depths in [(0, [1, 2, 4, 8, 16]), (2, [8, 16]), (3, [1, 2, 4, 8]), (4, [8, 16]), (6, [8, 16])]:
        for depth in depths:
            for interlace in (False, True):
                for transparency in ("none", "trns", "partial") if ctype in (0, 2, 3) else ("none",):
                    if transparency == "partial" and ctype != 3:
                        continue
                    w, h = sizes[(ctype + depth + len(transparency)) % len(sizes)]
                    name = "t%d_%02d_%s_%s" % (ctype, depth, "i" if interlace else "n", transparency)
                    plte = trns = None
                    channels = CHANNELS[ctype]
                    if ctype == 3:
                        count = min(1 << depth, 256)
                        plte = [((i * 67) % 256, (i * 29 + 5) % 256, (255 - i * 13) % 256) for i in range(count)]
                        if transparency == "trns":
                            trns = bytes([255, 0] + [255] * (count - 2))[:count]
                        elif transparency == "partial":
                            trns = bytes([128, 0, 255][: min(3, count)])
                    elif transparency == "trns":
                        t = [sample(2, 1, c, depth) for c in range(channels)]
                        trns = b"".join(struct.pack(">H", v) for v in t)
                    write_png(os.path.join(folder, name + ".png"), w, h, ctype, depth,
                              lambda x, y: [sample(x, y, c, depth) for c in range(channels)], interlace, plte, trns)
    # Gamma: none worth correcting, a strong one, and sRGB.
    gray = lambda x, y: [(x * 16 + y) % 256]
    write_png(os.path.join(folder, "gamma_100.png"), 16, 16, 0, 8, gray, extra=gama(1.0))
    write_png(os.path.join(folder, "gamma_045.png"), 16, 16, 0, 8, gray, extra=gama(0.45455))
    write_png(os.path.join(folder, "gamma_srgb.png"), 16, 16, 2, 8, lambda x, y: [x * 16, y * 16, 128],
              extra=chunk(b"sRGB", b"\0"))
    chrm = chunk(b"cHRM", struct.pack(">8I", 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000))
    write_png(os.path.join(folder, "gamma_chrm.png"), 8, 8, 2, 8, lambda x, y: [x * 32, y * 32, 64],
              extra=gama(0.45455) + chrm)
    if os.path.exists(LIBPNG_TEST_IMAGE):
        shutil.copy(LIBPNG_TEST_IMAGE, os.path.join(folder, "libpng_pngtest.png"))
    for name in sorted(os.listdir(folder)):
        if name.endswith(".png"):
            reference(os.path.join(folder, name), True)


def ihdr(path):
    with open(path, "rb") as f:
        head = f.read(33)
    return head[24], head[25]


def trns_of(path):
    with open(path, "rb") as f:
        data = f.read()
    i = 8
    while i + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[i:i + 8])
        if kind == b"tRNS":
            return data[i + 8:i + 8 + length]
        i += 12 + length
    return None


def reference(path, corrected):
    image = Image.open(path)
    image.load()
    depth, ctype = ihdr(path)
    width, height = image.size
    trns = trns_of(path)
    if image.mode in ("I", "I;16"):
        values = list(image.getdata())
        rgba = [(v >> 8, v >> 8, v >> 8, 0 if trns is not None and v == struct.unpack(">H", trns[:2])[0] else 255)
                for v in values]
    elif trns is not None and ctype in (0, 2):
        # The tRNS colour is in the file's own sample range.
        keys = struct.unpack(">%dH" % (len(trns) // 2), trns)
        if depth == 16:
            keys = tuple(k >> 8 for k in keys)
        elif depth < 8:
            keys = tuple(k * 255 // ((1 << depth) - 1) for k in keys)
        base = image.convert("RGB") if ctype == 2 else image.convert("L")
        rgba = []
        for p in base.getdata():
            p = p if isinstance(p, tuple) else (p,)
            alpha = 0 if p == keys else 255
            rgba.append((p + p + p)[:3] + (alpha,) if len(p) == 1 else p + (alpha,))
    else:
        rgba = list(image.convert("RGBA").getdata())
    tolerance = 0
    file_gamma = image.info.get("gamma")
    if corrected and file_gamma and abs(file_gamma * 2.2 - 1) > 0.05:
        table = [int(255 * (v / 255.0) ** (1 / (file_gamma * 2.2)) + 0.5) for v in range(256)]
        rgba = [(table[r], table[g], table[b], a) for r, g, b, a in rgba]
        tolerance = 2 if depth == 16 else 1
    with open(path[:-4] + ".rgba", "wb") as f:
        f.write(struct.pack("<III", width, height, tolerance))
        f.write(bytes(v for p in rgba for v in p))


def main():
    command, folder = sys.argv[1], sys.argv[2]
    if command == "make":
        make(folder)
    else:
        for name in sorted(os.listdir(folder)):
            if name.endswith(".png"):
                reference(os.path.join(folder, name), False)


main()
