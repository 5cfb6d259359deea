#!/usr/bin/env bash
# Reads of a 10 MB text file of 77-byte lines, before and after a change, as whole runs without a
# user interface: "read ... until eof" once, and "read ... until return" line by line to the end,
# each packed into both engines and run alternately with "-ui", beside tclsh doing the same
# ("read" of the whole channel, and "gets" per line). Prints, per case and engine, the min and
# median wall time of the runs in milliseconds and the median's ratio to tclsh's; with ZV_STRACE=1,
# also the system calls of one run of each under strace (minutes for an engine that reads a byte
# per call).
#   bench/file_reads.sh BEFORE_ENGINE AFTER_ENGINE [TOOLS_DIR] [RUNS]
set -euo pipefail
source "$(dirname "$0")/whole_runs.sh"
start_runs 5 zv-file-reads "$@"

awk 'BEGIN { line = sprintf("%76s", ""); gsub(/ /, "x", line); for (i = 0; i < 136178; i++) print line }' >"$scratch/big.txt"
declare -A bodies=(
  [eof]='  read from file tPath until eof
  put the length of it'
  [lines]='  repeat until the result is "eof"
    read from file tPath until return
  end repeat'
)
declare -A tcl=(
  [eof]='set f [open [lindex $argv 0]]; puts [string length [read $f]]'
  [lines]='set f [open [lindex $argv 0]]; while {[gets $f line] >= 0} {}'
)
for c in eof lines; do
  printf 'script "Road"\non startUp\n  put "%s" into tPath\n  open file tPath for read\n%s\n  close file tPath\n  quit 0\nend startUp\n' \
    "$scratch/big.txt" "${bodies[$c]}" >"$scratch/$c.zv"
  printf '%s\n' "${tcl[$c]}" >"$scratch/$c.tcl"
  pack_stack "$tools" "$scratch/$c.zv" "$before" "$scratch/$c-before"
  pack_stack "$tools" "$scratch/$c.zv" "$after" "$scratch/$c-after"
  compare_runs "$c" "$runs" "$scratch" "$scratch/$c-before" "$scratch/$c-after" tclsh "$scratch/$c.tcl" "$scratch/big.txt"
  if [[ ${ZV_STRACE:-0} == 1 ]]; then
    for side in before after; do
      strace -f -c -o "$scratch/$c.$side.calls" "$scratch/$c-$side" -ui >/dev/null 2>&1 || true
      printf '%-5s %-6s system calls %s\n' "$c" "$side" "$(awk '$NF == "total" {print $(NF - 2)}' "$scratch/$c.$side.calls")"
    done
  fi
done
