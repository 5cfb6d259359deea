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
    # An Exif orientation of 6 on a 4 x 2 image.
    exif = Image.Exif()
    exif[0x0112] = 6
    small = Image.new("RGB", (4, 2))
    small.putdata([(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0),
                   (0, 255, 255), (255, 0, 255), (255, 255, 255), (0, 0, 0)])
    out = os.path.join(folder, "jpeg_exif6.jpg")
    small.save(out, quality=100, subsampling=0, exif=exif.tobytes())
    write_rgba(out[:-4] + ".rgba", ImageOps.exif_transpose(Image.open(out)), 40)


def make(folder):
    src = source(folder)
    make_jpeg(folder, src)
    os.remove(src)
    os.remove(os.path.join(folder, "smooth.png"))


def read(folder):
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if name.endswith(".rgba") or "." not in name:
            continue
        try:
            image = Image.open(path)
            image.load()
        except Exception:
            continue
        write_rgba(path.rsplit(".", 1)[0] + ".rgba", image)


def main():
    command, folder = sys.argv[1], sys.argv[2]
    make(folder) if command == "make" else read(folder)


main()
