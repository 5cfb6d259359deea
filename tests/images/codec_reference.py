"""Fixtures and reference pixels for the JPEG, GIF, BMP, netpbm, XBM, XPM and X window dump codec
tests. ImageMagick's convert writes most files, PIL the few forms convert cannot; PIL judges.

  codec_reference.py make DIR   writes the fixtures, and beside each NAME.EXT the pixels of its
                                frames as PIL reads them: NAME.rgba, NAME.1.rgba, ... (frame 0,
                                then the later frames of an animation)
  codec_reference.py read DIR   writes NAME.rgba beside every other file PIL can open

A .rgba file is width, height and a tolerance (little-endian 32-bit words), then the RGBA bytes.
"""
import io
import os
import struct
import subprocess
import sys

from PIL import Image, ImageOps

CONVERT = "/usr/bin/convert"


def write_rgba(path, image, tolerance=0):
    image = image.convert("RGBA")
    with open(path, "wb") as f:
        f.write(struct.pack("<III", image.size[0], image.size[1], tolerance))
        f.write(image.tobytes())


def source(folder, width=13, height=7):
    """A colourful source image with a few exact colours, and a smooth one for the lossy codec."""
    image = Image.new("RGB", (width, height))
    image.putdata([((x * 53 + y * 7) % 256, (y * 41 + 30) % 256, (x * y * 9 + 100) % 256)
                   for y in range(height) for x in range(width)])
    path = os.path.join(folder, "source.png")
    image.save(path)
    return path


def convert(args, out):
    subprocess.run([CONVERT] + args + [out], check=True)


def make_jpeg(folder, src):
    smooth = Image.new("RGB", (24, 16))
    smooth.putdata([(x * 10, y * 15, 128 + x * 2) for y in range(16) for x in range(24)])
    smooth_path = os.path.join(folder, "smooth.png")
    smooth.save(smooth_path)
    jobs = {
        "jpeg_rgb": ["-quality", "95"],
        "jpeg_gray": ["-colorspace", "Gray", "-quality", "95"],
        "jpeg_progressive": ["-interlace", "JPEG", "-quality", "95"],
        "jpeg_cmyk": ["-colorspace", "CMYK", "-quality", "95"],
        # Progressive forms are decoded through a sequential copy of their coefficients.
        "jpeg_progressive_full": ["-interlace", "JPEG", "-sampling-factor", "1x1", "-quality", "95"],
        "jpeg_progressive_gray": ["-colorspace", "Gray", "-interlace", "JPEG", "-quality", "95"],
        "jpeg_progressive_cmyk": ["-colorspace", "CMYK", "-interlace", "JPEG", "-quality", "95"],
    }
    for name, args in jobs.items():
        out = os.path.join(folder, name + ".jpg")
        convert([smooth_path] + args, out)
        image = Image.open(out)
        if image.mode == "CMYK":
            # PIL undoes the Adobe inversion; the engine's formula makes RGB of the true samples.
            cmyk = list(image.getdata())
            rgb = Image.new("RGB", image.size)
            rgb.putdata([((255 - c) * (255 - k) // 255, (255 - m) * (255 - k) // 255, (255 - y) * (255 - k) // 255)
                         for c, m, y, k in cmyk])
            image = rgb
        write_rgba(out[:-4] + ".rgba", image, 3)
    # Each Exif orientation on a 4 x 2 image.
    small = Image.new("RGB", (4, 2))
    small.putdata([(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0),
                   (0, 255, 255), (255, 0, 255), (255, 255, 255), (0, 0, 0)])
    for orientation in range(1, 9):
        exif = Image.Exif()
        exif[0x0112] = orientation
        out = os.path.join(folder, "jpeg_exif%d.jpg" % orientation)
        small.save(out, quality=100, subsampling=0, exif=exif.tobytes())
        write_rgba(out[:-4] + ".rgba", ImageOps.exif_transpose(Image.open(out)), 40)


def frames_of(path):
    image = Image.open(path)
    frames = []
    for i in range(getattr(image, "n_frames", 1)):
        image.seek(i)
        frames.append(image.convert("RGBA"))
    return frames


def write_frames(path, frames):
    stem = path.rsplit(".", 1)[0]
    for i, frame in enumerate(frames):
        write_rgba(stem + (".%d" % i if i else "") + ".rgba", frame)


def make_gif(folder, src):
    convert([src], os.path.join(folder, "gif_single.gif"))
    # A full-screen first image, then smaller ones with transparent pixels.
    full = os.path.join(folder, "full.png")
    Image.open(src).save(full)
    for n, (w, h, colour) in enumerate([(6, 4, (250, 10, 10)), (5, 3, (10, 10, 250))]):
        part = Image.new("RGBA", (w, h), colour + (255,))
        part.putdata([colour + (0 if (x + y) % 3 == 0 else 255,) for y in range(h) for x in range(w)])
        part.save(os.path.join(folder, "part%d.png" % n))
    p0, p1 = os.path.join(folder, "part0.png"), os.path.join(folder, "part1.png")
    for name, disposal in [("none", "None"), ("background", "Background"), ("previous", "Previous"),
                           ("undefined", "Undefined")]:
        out = os.path.join(folder, "gif_dispose_%s.gif" % name)
        convert(["-delay", "7", "-dispose", "None", full, "-dispose", disposal, "-page", "+3+2", p0,
                 "-dispose", "None", "-page", "+6+3", p1], out)
    # Transparent pixels of a first image that keeps the screen's transparency.
    convert(["-delay", "12", "-dispose", "Background", "-page", "13x7+2+1", p0, "-page", "+7+3", p1],
            os.path.join(folder, "gif_offset.gif"))
    for name in os.listdir(folder):
        if name.endswith(".gif"):
            frames = frames_of(os.path.join(folder, name))
            part = Image.open(p1)
            if name == "gif_dispose_background.gif":
                # PIL paints a disposed area with the opaque background colour; the engine
                # clears it to transparent, and the next image's transparent pixels keep that.
                frames[2] = frames[0].copy()
                frames[2].paste((0, 0, 0, 0), (3, 2, 9, 6))
                frames[2].paste(part, (6, 3), part)
            elif name == "gif_dispose_undefined.gif":
                # PIL keeps the canvas under an image after disposal 0; the engine shows the
                # transparent pixels of the next image as transparent.
                frames[2] = frames[1].copy()
                frames[2].paste(part, (6, 3))
                frames[2].paste((0, 0, 0, 0), (6, 3, 11, 6), part.getchannel("A").point(lambda a: 255 - a))
            write_frames(os.path.join(folder, name), frames)
    for name in ("full.png", "part0.png", "part1.png"):
        os.remove(os.path.join(folder, name))


def bmp_file(path, width, height, bits, table, rows, gap=0):
    """A BMP written byte by byte: rows from the first stored on; a negative height is top-down."""
    offset = 54 + 4 * len(table) + gap
    data = b"".join(rows)
    header = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data), 0, 0, len(table), 0)
    with open(path, "wb") as f:
        f.write(header + info + b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in table) + b"\x99" * gap + data)


def make_bmp(folder, src):
    alpha = Image.open(src).convert("RGBA")
    alpha.putalpha(Image.linear_gradient("L").resize(alpha.size))
    alpha_path = os.path.join(folder, "alpha.png")
    alpha.save(alpha_path)
    jobs = {
        "bmp_1bit": [src, "-monochrome", "BMP3:"],
        "bmp_4bit": [src, "-colors", "16", "-type", "Palette", "BMP3:"],
        "bmp_8bit": [src, "-colors", "200", "-type", "Palette", "-compress", "None", "BMP3:"],
        "bmp_24bit": [src, "-type", "TrueColor", "BMP3:"],
        "bmp_32alpha": [alpha_path, "BMP:"],
        "bmp_rle8": [src, "-colors", "200", "-type", "Palette", "-compress", "RLE", "BMP3:"],
        "bmp_565": [src, "-define", "bmp:subtype=RGB565", "BMP:"],
        "bmp_os2": [src, "-colors", "16", "-type", "Palette", "BMP2:"],
    }
    for name, args in jobs.items():
        out = os.path.join(folder, name + ".bmp")
        convert(args[:-1], args[-1] + out)
        write_rgba(out[:-4] + ".rgba", Image.open(out))
    # Forms convert does not write: rows stored top-down, and a gap after the colour table.
    bmp_file(os.path.join(folder, "bmp_topdown.bmp"), 3, -2, 24, [],
             [bytes([0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0]), bytes([9, 9, 9, 80, 80, 80, 200, 200, 200, 0, 0, 0])])
    bmp_file(os.path.join(folder, "bmp_gap.bmp"), 4, 2, 8, [(255, 0, 0), (0, 0, 255), (1, 2, 3)],
             [bytes([0, 1, 2, 1]), bytes([2, 2, 0, 0])], gap=16)
    for name in ("bmp_topdown", "bmp_gap"):
        write_rgba(os.path.join(folder, name + ".rgba"), Image.open(os.path.join(folder, name + ".bmp")))
    os.remove(alpha_path)


def make_pixmaps(folder, src):
    gray16 = os.path.join(folder, "gray16.png")
    Image.open(src).convert("L").save(gray16)
    jobs = {
        "pnm_p1.pbm": [src, "-monochrome", "-compress", "None", "PBM:"],
        "pnm_p2.pgm": [src, "-colorspace", "Gray", "-compress", "None", "PGM:"],
        "pnm_p3.ppm": [src, "-compress", "None", "PPM:"],
        "pnm_p4.pbm": [src, "-monochrome", "PBM:"],
        "pnm_p5.pgm": [src, "-colorspace", "Gray", "PGM:"],
        "pnm_p6.ppm": [src, "PPM:"],
        "pnm_p6_16.ppm": [src, "-depth", "16", "PPM:"],
        "pnm_p5_16.pgm": [gray16, "-depth", "16", "PGM:"],
        "xbm.xbm": [src, "-monochrome", "XBM:"],
        "xpm.xpm": [src, "-colors", "40", "XPM:"],
        "xpm_many.xpm": [src, "XPM:"],
        "xwd_true.xwd": [src, "-type", "TrueColor", "XWD:"],
        "xwd_palette.xwd": [src, "-colors", "30", "-type", "Palette", "XWD:"],
    }
    for name, args in jobs.items():
        out = os.path.join(folder, name)
        convert(args[:-1], args[-1] + out)
        tolerance = 0
        if name.endswith((".xwd", ".xpm")):
            # PIL reads no X window dump, and takes a space as an XPM key wrongly: convert's own
            # PNG of the file judges (its 16-bit colour table entries round to 8 bits a step apart).
            png = out + ".png"
            convert([out], png)
            image = Image.open(png)
            image.load()
            os.remove(png)
            tolerance = 1
        else:
            image = Image.open(out)
            if image.mode.startswith("I"):
                image = image.point(lambda v: v / 257).convert("L")
                tolerance = 1
        write_rgba(out.rsplit(".", 1)[0] + ".rgba", image, tolerance)
    os.remove(gray16)


def make(folder):
    src = source(folder)
    make_jpeg(folder, src)
    make_gif(folder, src)
    make_bmp(folder, src)
    make_pixmaps(folder, src)
    os.remove(src)
    os.remove(os.path.join(folder, "smooth.png"))


def read(folder):
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if name.endswith(".rgba") or "." not in name:
            continue
        try:
            frames = frames_of(path)
        except Exception:
            continue
        write_frames(path, frames)


def main():
    command, folder = sys.argv[1], sys.argv[2]
    make(folder) if command == "make" else read(folder)


main()
