#!/usr/bin/env bash
# Whole runs without a user interface, before and after a change: a stack that only quits, and one
# that puts text into a field, measures it and quits (the fonts load when the text is laid out),
# each packed into both engines and run alternately with "-ui", beside tclsh running an empty
# script. Prints, per case and engine, the min and median wall time of the runs in milliseconds
# and the median's ratio to tclsh's.
#   bench/ui_text_runs.sh BEFORE_ENGINE AFTER_ENGINE [TOOLS_DIR] [RUNS]
set -euo pipefail
source "$(dirname "$0")/whole_runs.sh"
start_runs 7 zv-ui-text "$@"

declare -A bodies=(
  [quit]='  quit 0'
  [text]='  create field "F"
  put "Hello printer, the fonts are had when text is laid out" into field "F"
  get measureText("Hello", field "F")
  quit 0'
)
: >"$scratch/empty.tcl"
for c in quit text; do
  printf 'script "Road"\non openStack\n%s\nend openStack\n' "${bodies[$c]}" >"$scratch/$c.zv"
  pack_stack "$tools" "$scratch/$c.zv" "$before" "$scratch/$c-before"
  pack_stack "$tools" "$scratch/$c.zv" "$after" "$scratch/$c-after"
  compare_runs "$c" "$runs" "$scratch" "$scratch/$c-before" "$scratch/$c-after" tclsh "$scratch/empty.tcl"
done
