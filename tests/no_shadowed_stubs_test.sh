#!/bin/sh
# The shadowed stand-in guard on two small libraries of its own: a weak definition in one whose
# name the other defines for real fails it, in any file of either library; the real definition
# alone passes it.
#   no_shadowed_stubs_test.sh GUARD C-COMPILER
set -eu
guard=$1 cc=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/zv-shadow.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'int zv_probe(void) { return 1; }\n' > "$work/real.c"
printf '__attribute__((weak)) int zv_probe(void) { return 0; }\n' > "$work/any_name.c"
"$cc" -c -o "$work/real.o" "$work/real.c"
"$cc" -c -o "$work/any_name.o" "$work/any_name.c"
ar rc "$work/libreal.a" "$work/real.o"
ar rc "$work/libstandin.a" "$work/any_name.o"
if ! sh "$guard" "$work/libreal.a" > "$work/out"; then
    echo "the guard fails a library without weak definitions"; cat "$work/out"; exit 1
fi
if sh "$guard" "$work/libreal.a" "$work/libstandin.a" > "$work/out"; then
    echo "the guard passes a weak definition that a real one shadows"; cat "$work/out"; exit 1
fi
grep -q zv_probe "$work/out" || { echo "the guard does not name the shadowed symbol"; cat "$work/out"; exit 1; }
echo "the guard fails a shadowed weak definition and names it"
