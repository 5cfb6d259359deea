#!/usr/bin/env python3
# Writes the seed inputs of the archive and patch fuzz targets: a few small archives (stored,
# deflated, with a data descriptor, with a comment) and a few small patches with their bases.
#   make_payload_seeds.py <tests/fuzz/corpus folder>
import io
import os
import struct
import sys
import zipfile
import zlib


def archive(members, comment=b"", compression=zipfile.ZIP_DEFLATED, seekable=True):
    raw = io.BytesIO()

    class Unseekable:
        def write(self, b):
            return raw.write(b)

        def flush(self):
            pass

    with zipfile.ZipFile(raw if seekable else Unseekable(), "w", compression) as z:
        for name, data in members:
            # A fixed time, so the seeds come out the same on every run.
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            z.writestr(info, data, compress_type=compression)
        z.comment = comment
    return raw.getvalue()


def member(data):
    # The target's second reading: a method byte (odd: deflated), the CRC-32 and the size,
    # then the raw deflate stream of one member.
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    stream = compressor.compress(data) + compressor.flush()
    return struct.pack("<BII", 1, zlib.crc32(data), len(data)) + stream


def patch(base, control, diff, extra, new_size):
    # The fuzz target reads a little-endian 16-bit base length, the base, then the patch.
    head = struct.pack(">IIII", 4 * len(control), len(diff), len(extra), new_size)
    return struct.pack("<H", len(base)) + base + head + b"".join(struct.pack(">i", w) for w in control) + diff + extra


def main(root):
    seeds = {
        "fuzz_zip_archive": {
            "stored": archive([("a", b"abc"), ("b", b"")], compression=zipfile.ZIP_STORED),
            "deflated": archive([("manifest.txt", b"line\tone\n" * 40), ("x/y", bytes(range(256)))]),
            "descriptor": archive([("a", b"hello hello hello")], seekable=False),
            "member": member(b"the payload member, " * 30),
            "comment": archive([("M", b"m" * 100)], comment=b"PK\5\6 note"),
        },
        "fuzz_binary_patch": {
            "add-copy": patch(b"\x0a\x14\x1e\x28\x32", [3, 2, 0], b"\x01\x01\x01", b"\x07\x08", 5),
            "seeks": patch(b"abcdefgh", [2, 1, 3, 2, 0, -6, 1, 1, 0], b"\x00\x01\x02\x03\x04", b"XY", 7),
            "empty": patch(b"base", [], b"", b"", 0),
        },
    }
    for target, files in seeds.items():
        folder = os.path.join(root, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
