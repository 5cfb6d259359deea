#!/usr/bin/env python3
# The demo installer at the size of a real product, each case beside a peer run in the same
# loop, the two alternating: a payload of 2,000 files (about 200 MB, text, noise and sparse
# binaries, in one folder) beside bsdtar followed by a sync of each file it wrote (the
# installer syncs every file it installs); the demo's own payload beside the same; and a patch
# entry (the patch member stored, and deflated as make-payload.py packs it) beside bspatch on
# the bsdiff patch it was converted from. Prints, per case, the ratio of wall times and of
# peak resident sizes (min and median over the runs) and the installer's own peak.
#   bench_install.py BUILD [--source DIR] [--runs N] [--only CASE]
# BUILD is a build folder (engine/zovalin and tools/ in it); --source names the tree whose
# tools/demo-installer packs the installer (default: the tree holding this file). The runs
# leave their folders until the end, about 2 GB at five runs.
import argparse
import hashlib
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


def timed(command):
    """Wall seconds and peak resident kilobytes of a command, by GNU time."""
    out = subprocess.run(["/usr/bin/time", "-f", "%e %M", "--"] + command, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    if out.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(command), out.stderr))
    seconds, kilobytes = out.stderr.strip().splitlines()[-1].split()
    return float(seconds), int(kilobytes)


def product_files(random_bytes):
    """2,000 files of 10 to 190 kB: a third text, a third noise, a third sparse binaries."""
    words = [b"install", b"payload", b"member", b"folder", b"the", b"of", b"stack", b"card"]
    rng = random.Random(7)
    for i in range(2000):
        size = rng.randrange(10_000, 190_000)
        kind = i % 3
        if kind == 0:
            text = bytearray()
            while len(text) < size:
                text += rng.choice(words) + (b"\n" if rng.random() < 0.1 else b" ")
            yield "file%04d.txt" % i, bytes(text[:size])
        elif kind == 1:
            yield "file%04d.dat" % i, random_bytes(size)
        else:
            sparse = bytearray(size)
            for at in range(0, size, rng.randrange(8, 64)):
                sparse[at] = rng.randrange(256)
            yield "file%04d.so" % i, bytes(sparse)


def write_payload(path, members):
    """A payload whose manifest installs each member at its own name; members deflated."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("manifest.txt", "".join("file\t%s\t%s\n" % (name, name) for name, _ in members))
        for name, data in members:
            archive.writestr(name, data)


def make_patch_case(work, source, method):
    """A 24 MB base and a new version of it, as the installer's payload and as bsdiff's."""
    rng = random.Random(11)
    base = bytearray(rng.randbytes(24 << 20))
    new = bytearray(base)
    for _ in range(3000):
        at = rng.randrange(len(new) - 64)
        new[at:at + 16] = rng.randbytes(16)
    new += rng.randbytes(1 << 20)
    paths = {name: os.path.join(work, name) for name in ("base.dat", "new.dat", "patch.bsdiff", "patch.bin")}
    for name, data in (("base.dat", base), ("new.dat", new)):
        if not os.path.exists(paths[name]):
            with open(paths[name], "wb") as f:
                f.write(data)
    if not os.path.exists(paths["patch.bin"]):
        subprocess.check_call(["bsdiff", paths["base.dat"], paths["new.dat"], paths["patch.bsdiff"]])
        subprocess.check_call([sys.executable, os.path.join(source, "tests/system/bsdiff_to_patch.py"),
                               paths["patch.bsdiff"], paths["patch.bin"]])
    digest = hashlib.sha1(new).hexdigest()
    payload = os.path.join(work, "patch-%d.zip" % method)
    with zipfile.ZipFile(payload, "w") as archive:
        archive.writestr("manifest.txt", "file\tbase.dat\tbase.dat\npatch\tnew.patch\tnew.dat\tbase.dat\t%s\n" % digest,
                         compress_type=zipfile.ZIP_DEFLATED)
        archive.write(paths["base.dat"], "base.dat", compress_type=zipfile.ZIP_STORED)
        archive.write(paths["patch.bin"], "new.patch", compress_type=method)
    return payload, paths


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--source", default=os.path.dirname(HERE))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", default="")
    args = parser.parse_args()
    engine = os.path.join(args.build, "engine", "zovalin")
    tools = os.path.join(args.build, "tools")
    demo = os.path.join(args.source, "tools", "demo-installer")

    work = os.path.join(tempfile.gettempdir(), "zv-bench-install")
    os.makedirs(work, exist_ok=True)
    product = os.path.join(work, "product.zip")
    if not os.path.exists(product):
        write_payload(product, list(product_files(random.Random(3).randbytes)))
    small = os.path.join(work, "demo.zip")
    subprocess.check_call([sys.executable, os.path.join(demo, "make-payload.py"), small])

    target, theirs = os.path.join(work, "target"), os.path.join(work, "theirs")
    bsdtar_sync = ["sh", "-c", 'bsdtar -xf "$0" -C "$1" && cd "$1" && find . -type f -exec sync {} +']
    cases = [("2,000 files", product), ("demo payload", small)]
    patch_cases = [("patch stored", zipfile.ZIP_STORED), ("patch deflated", zipfile.ZIP_DEFLATED)]
    for name, payload in cases + patch_cases:
        if args.only and args.only not in name:
            continue
        installer = os.path.join(work, "installer")
        if isinstance(payload, int):
            payload, paths = make_patch_case(work, args.source, payload)
            peer = ["sh", "-c", 'cd "$1" && exec bspatch "$2" new.dat "$3"', "-", theirs, paths["base.dat"],
                    paths["patch.bsdiff"]]
        else:
            peer = bsdtar_sync + [payload, theirs]
        subprocess.check_call([os.path.join(demo, "pack"), engine, installer, "--tools", tools, "--payload", payload],
                              stdout=subprocess.DEVNULL)
        ours, peers = [], []
        # Each run into a new folder, all removed at the end: ext4 passes over the inodes of files
        # deleted in the last half minute when it makes new ones, which would slow whichever run
        # follows a removal of 2,000 files.
        for run in range(args.runs):
            ours_folder, peer_folder = "%s-%d" % (target, run), "%s-%d" % (theirs, run)
            for folder in (ours_folder, peer_folder):
                os.makedirs(folder)
            ours.append(timed([installer, "-ui", ours_folder]))
            peers.append(timed([peer_folder if word == theirs else word for word in peer]))
        time_ratios = [o[0] / p[0] for o, p in zip(ours, peers)]
        memory_ratios = [o[1] / p[1] for o, p in zip(ours, peers)]
        print("%-15s time %.2f-%.2fx (median %.2fx)  peak %.2f-%.2fx (median %.2fx)  ours %.1f MB, peer %.1f MB"
              % (name, min(time_ratios), max(time_ratios), statistics.median(time_ratios), min(memory_ratios),
                 max(memory_ratios), statistics.median(memory_ratios),
                 statistics.median(o[1] for o in ours) / 1024, statistics.median(p[1] for p in peers) / 1024))
        sys.stdout.flush()
        for run in range(args.runs):
            shutil.rmtree("%s-%d" % (target, run), ignore_errors=True)
            shutil.rmtree("%s-%d" % (theirs, run), ignore_errors=True)


if __name__ == "__main__":
    main()
