#!/usr/bin/env python3
# The floor check judged on copies of the tree: the copy as it is must pass, and the same copy
# with one include planted upward, or with a folder the layer table does not list, must fail and
# name the fault.
#   check_layers_test.py SOURCE_DIR
import os
import shutil
import subprocess
import sys
import tempfile

source = os.path.abspath(sys.argv[1])


def copy_tree(to):
    # The engine's folders, the layer table, the libraries and the check itself.
    for name in os.listdir(source):
        path = os.path.join(source, name)
        if name.startswith(".") or name in ("build", "tests", "bench", "tools"):
            continue
        if os.path.isdir(path):
            shutil.copytree(path, os.path.join(to, name),
                            ignore=shutil.ignore_patterns("*.png", "*.tsv", "references"))
        elif name == "CMakeLists.txt":
            shutil.copy(path, to)


def check(root):
    run = subprocess.run([sys.executable, os.path.join(root, "scripts", "check-layers"), "--root", root],
                         capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


failures = []
with tempfile.TemporaryDirectory() as root:
    copy_tree(root)
    code, out = check(root)
    if code != 0:
        failures.append("the tree as it is fails:\n" + out)

    planted = os.path.join(root, "script", "scanner.cpp")
    with open(planted, encoding="utf-8") as f:
        text = f.read()
    with open(planted, "w", encoding="utf-8") as f:
        f.write('#include "engine/engine.h"\n' + text)
    code, out = check(root)
    if code != 1 or 'script/scanner.cpp:1: script/ (floor 4) includes "engine/engine.h"' not in out:
        failures.append(f"an upward include is not caught (exit {code}):\n" + out)
    with open(planted, "w", encoding="utf-8") as f:
        f.write(text)

    os.mkdir(os.path.join(root, "attic"))
    with open(os.path.join(root, "attic", "old.cpp"), "w", encoding="utf-8") as f:
        f.write('#include "foundation/foundation.h"\n')
    code, out = check(root)
    if code != 1 or "attic/: a folder of engine code with no row in the layer table" not in out:
        failures.append(f"a folder outside the table is not caught (exit {code}):\n" + out)

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
