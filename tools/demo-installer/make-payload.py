#!/usr/bin/env python3
# Builds the demo installer's payload: a ZIP archive whose first member is the manifest, then
# one member per manifest entry in manifest order. "file" entries take their bytes from
# payload/<member>; a "patch" entry's member is made here with bsdiff, from the base member to
# new/<target path>, and converted into the engine's patch form; the entry's last field must
# be the SHA-1 digest of new/<target path>, which the installer checks the patched file
# against. Every member is stored with mode 0644.
#   make-payload.py OUTPUT [--manifest FILE]
import argparse
import hashlib
import importlib.util
import os
import subprocess
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def load_converter():
    path = os.path.join(ROOT, "tests", "system", "bsdiff_to_patch.py")
    found = importlib.util.spec_from_file_location("bsdiff_to_patch", path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def make_patch(base, new, work):
    raw = os.path.join(work, "patch.bsdiff")
    converted = os.path.join(work, "patch.bin")
    subprocess.check_call(["bsdiff", base, new, raw])
    load_converter().main(raw, converted)
    with open(converted, "rb") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--manifest", default=os.path.join(HERE, "manifest.txt"))
    args = parser.parse_args()

    with open(args.manifest, "rb") as f:
        manifest = f.read()
    entries = [line.split(b"\t") for line in manifest.split(b"\n") if line]
    with tempfile.TemporaryDirectory() as work, zipfile.ZipFile(args.output, "w") as archive:
        archive.writestr("manifest.txt", manifest, compress_type=zipfile.ZIP_DEFLATED)
        written = set()
        for fields in entries:
            kind, member = fields[0].decode(), fields[1].decode()
            if member in written:
                continue
            written.add(member)
            if kind == "patch":
                base = os.path.join(HERE, "payload", fields[3].decode())
                new = os.path.join(HERE, "new", fields[2].decode())
                with open(new, "rb") as f:
                    digest = hashlib.sha1(f.read()).hexdigest()
                if len(fields) != 5 or fields[4].decode() != digest:
                    raise SystemExit("%s: the patch entry for %s needs its digest %s"
                                     % (args.manifest, fields[2].decode(), digest))
                data = make_patch(base, new, work)
            else:
                with open(os.path.join(HERE, "payload", member), "rb") as f:
                    data = f.read()
            # One member stored as it is, the others deflated: the installer handles both.
            method = zipfile.ZIP_STORED if member.endswith(".bin") else zipfile.ZIP_DEFLATED
            info = zipfile.ZipInfo(member, date_time=(2020, 1, 1, 0, 0, 0))
            info.create_system = 3
            info.external_attr = 0o100644 << 16
            archive.writestr(info, data, compress_type=method)


if __name__ == "__main__":
    main()
