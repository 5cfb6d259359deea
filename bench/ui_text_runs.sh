#!/usr/bin/env bash
# Whole runs without a user interface, before and after a change: a stack that only quits, and one
# that puts text into a field, measures it and quits (the fonts load when the text is laid out),
# each packed into both engines and run alternately with "-ui", beside tclsh running an empty
# script. Prints, per case and engine, the min and median wall time of the runs in milliseconds
# and the median's ratio to tclsh's.
#   bench/ui_text_runs.sh BEFORE_ENGINE AFTER_ENGINE [TOOLS_DIR] [RUNS]
set -euo pipefail
before=$1 after=$2
tools=${3:-$(cd "$(dirname "$0")/.." && pwd)/build/plain/tools}
runs=${4:-7}
scratch=$(mktemp -d /var/tmp/zv-ui-text-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

declare -A bodies=(
  [quit]='  quit 0'
  [text]='  create field "F"
  put "Hello printer, the fonts are had when text is laid out" into field "F"
  get measureText("Hello", field "F")
  quit 0'
)
pack() { # case, engine name, engine
  printf 'script "Road"\non openStack\n%s\nend openStack\n' "${bodies[$1]}" >"$scratch/$1.zv"
  "$tools/zv-capsule" "$scratch/$1-$2.capsule" prologue main "$scratch/$1.zv" digest end
  "$tools/zv-pack" "$3" "$scratch/$1-$2" --project "$scratch/$1-$2.capsule"
}
millis() { local t0 t1; t0=$(date +%s%N); "$@" >/dev/null 2>&1 || true; t1=$(date +%s%N); echo $(((t1 - t0) / 1000000)); }
stats() { sort -n | awk '{v[NR]=$1} END {printf "%d %d\n", v[1], v[int((NR+1)/2)]}'; }

: >"$scratch/empty.tcl"
for c in quit text; do
  pack "$c" before "$before"
  pack "$c" after "$after"
  : >"$scratch/$c.before" ; : >"$scratch/$c.after" ; : >"$scratch/$c.tclsh"
  for ((i = 0; i < runs; i++)); do
    millis "$scratch/$c-before" -ui >>"$scratch/$c.before"
    millis "$scratch/$c-after" -ui >>"$scratch/$c.after"
    millis tclsh "$scratch/empty.tcl" >>"$scratch/$c.tclsh"
  done
  read -r tmin tmed < <(stats <"$scratch/$c.tclsh")
  for side in before after; do
    read -r min med < <(stats <"$scratch/$c.$side")
    printf '%-5s %-6s min %4d ms  median %4d ms  median/tclsh %.1f\n' "$c" "$side" "$min" "$med" \
      "$(awk -v a="$med" -v b="$tmed" 'BEGIN {print (b > 0 ? a / b : 0)}')"
  done
  printf '%-5s tclsh  min %4d ms  median %4d ms\n' "$c" "$tmin" "$tmed"
done
