# What the benchmarks of whole runs share (sourced): a stack packed into a copy of an engine, the
# wall time of one run, and the runs of two engines alternated with a peer's, reported as the
# min and median of each in milliseconds and the median's ratio to the peer's.

# Takes the arguments BEFORE_ENGINE AFTER_ENGINE [TOOLS_DIR] [RUNS] of the sourcing script into
# before, after, tools and runs, and makes the scratch folder, removed at exit.
start_runs() { # default runs, scratch prefix, the script's arguments...
  local default_runs=$1 prefix=$2
  shift 2
  before=$1 after=$2
  tools=${3:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/plain/tools}
  runs=${4:-$default_runs}
  scratch=$(mktemp -d "/var/tmp/$prefix-XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
}

millis() { local t0 t1; t0=$(date +%s%N); "$@" >/dev/null 2>&1 || true; t1=$(date +%s%N); echo $(((t1 - t0) / 1000000)); }
stats() { sort -n | awk '{v[NR]=$1} END {printf "%d %d\n", v[1], v[int((NR+1)/2)]}'; }

# Packs the stack file into a copy of the engine as the program OUTPUT.
pack_stack() { # tools, stack file, engine, output
  "$1/zv-capsule" "$4.capsule" prologue main "$2" digest end
  "$1/zv-pack" "$3" "$4" --project "$4.capsule"
}

# Runs the two programs (with -ui) and the peer alternately and prints a line for each.
compare_runs() { # label, runs, scratch, before program, after program, peer command...
  local label=$1 runs=$2 scratch=$3 before=$4 after=$5 i side min med tmin tmed
  shift 5
  : >"$scratch/$label.before" ; : >"$scratch/$label.after" ; : >"$scratch/$label.peer"
  for ((i = 0; i < runs; i++)); do
    millis "$before" -ui >>"$scratch/$label.before"
    millis "$after" -ui >>"$scratch/$label.after"
    millis "$@" >>"$scratch/$label.peer"
  done
  read -r tmin tmed < <(stats <"$scratch/$label.peer")
  for side in before after; do
    read -r min med < <(stats <"$scratch/$label.$side")
    printf '%-5s %-6s min %6d ms  median %6d ms  median/%s %.1f\n' "$label" "$side" "$min" "$med" "$(basename "$1")" \
      "$(awk -v a="$med" -v b="$tmed" 'BEGIN {print (b > 0 ? a / b : 0)}')"
  done
  printf '%-5s %-6s min %6d ms  median %6d ms\n' "$label" "$(basename "$1")" "$tmin" "$tmed"
}
