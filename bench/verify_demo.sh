#!/usr/bin/env bash
# winsim verify on the demo package, as a new user runs it (all five profiles, every check
# point), pinned to two cores as on CI.
#
#   bench/verify_demo.sh [BUILD_BIN_DIR]
#
# Prints each run's wall time and the median of RUNS runs (3). Environment: CORES, the cores
# to pin to (taskset's list, default 0,1). Never part of the test run.
set -euo pipefail
bin=$(cd "${1:-$(dirname "$0")/../build/bin}" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-3}
cores=${CORES:-0,1}
times=()
for run in $(seq 1 "$runs"); do
  start=$(date +%s.%N)
  status=0
  taskset -c "$cores" "$bin/winsim" verify "$src/examples/demo" >/dev/null || status=$?
  end=$(date +%s.%N)
  seconds=$(awk "BEGIN { print $end - $start }")
  times+=("$seconds")
  printf 'run %d: %.2f s (exit %d)\n' "$run" "$seconds" "$status"
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
printf 'median of %d runs on cores %s: %.2f s\n' "$runs" "$cores" "$median"
