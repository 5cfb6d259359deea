#!/bin/sh
# Fails when a weak stand-in in a pending.cpp file is defined for real elsewhere in the engine's
# libraries: in a static library the linker may keep the stand-in and never pull in the real one.
set -eu
nm -A --defined-only "$@" > "${TMPDIR:-/tmp}/zv-symbols.$$"
trap 'rm -f "${TMPDIR:-/tmp}/zv-symbols.$$"' EXIT
symbols="${TMPDIR:-/tmp}/zv-symbols.$$"
shadowed=$(awk '
    ($2 == "W" || $2 == "V") && $1 ~ /pending\.cpp\.o:/ { weak[$3] = 1 }
    ($2 == "T" || $2 == "D" || $2 == "B" || $2 == "R") { strong[$3] = 1 }
    END { for (s in weak) if (s in strong) print s }' "$symbols" | c++filt)
if [ -n "$shadowed" ]; then
    echo "stand-ins in pending.cpp that have real definitions:"
    echo "$shadowed"
    exit 1
fi
echo "no stand-in shadows a definition"
