#!/bin/sh
# Fails when a weak definition in the engine's libraries is also defined for real in them: in a
# static library the linker may keep the weak one and never pull in the real one. A routine that
# is not built yet is its module's own plain definition, never a weak stand-in.
set -eu
nm -A --defined-only "$@" > "${TMPDIR:-/tmp}/zv-symbols.$$"
trap 'rm -f "${TMPDIR:-/tmp}/zv-symbols.$$"' EXIT
symbols="${TMPDIR:-/tmp}/zv-symbols.$$"
shadowed=$(awk '
    ($2 == "W" || $2 == "V") { weak[$3] = 1 }
    ($2 == "T" || $2 == "D" || $2 == "B" || $2 == "R") { strong[$3] = 1 }
    END { for (s in weak) if (s in strong) print s }' "$symbols" | c++filt)
if [ -n "$shadowed" ]; then
    echo "weak definitions that have real definitions:"
    echo "$shadowed"
    exit 1
fi
echo "no weak definition shadows a real one"
