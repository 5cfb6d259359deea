#!/usr/bin/env python3
# Converts a patch made by bsdiff (the "BSDIFF40" format: bzip2-compressed control, diff and
# extra blocks, numbers as 64-bit sign-magnitude little-endian words) into the engine's plain
# patch: four big-endian words (control size, diff size, extra size, new size), the control
# words as signed 32-bit big-endian triples, then the diff and extra blocks as they are.
#   bsdiff_to_patch.py <bsdiff patch> <output>
import bz2
import struct
import sys


def offtin(b):
    magnitude = int.from_bytes(b[:7] + bytes([b[7] & 0x7F]), "little")
    return -magnitude if b[7] & 0x80 else magnitude


def main(source, target):
    data = open(source, "rb").read()
    if data[:8] != b"BSDIFF40":
        sys.exit("not a bsdiff patch")
    control_length = offtin(data[8:16])
    diff_length = offtin(data[16:24])
    new_size = offtin(data[24:32])
    start = 32
    control = bz2.decompress(data[start:start + control_length])
    start += control_length
    diff = bz2.decompress(data[start:start + diff_length])
    start += diff_length
    extra = bz2.decompress(data[start:])
    words = [offtin(control[i:i + 8]) for i in range(0, len(control), 8)]
    if len(words) % 3 != 0 or any(not -2**31 <= w < 2**31 for w in words):
        sys.exit("control values do not fit 32 bits")
    out = struct.pack(">IIII", 4 * len(words), len(diff), len(extra), new_size)
    out += b"".join(struct.pack(">i", w) for w in words)
    open(target, "wb").write(out + diff + extra)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
