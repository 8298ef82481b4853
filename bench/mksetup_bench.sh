#!/usr/bin/env bash
# Building a package with mksetup, side by side with tar | gzip -9 of the same files.
#
#   bench/mksetup_bench.sh [BUILD_BIN_DIR]
#
# Makes FILES files of SIZE_MIB MiB in all (bench/fileset.py: mixed sizes, half of each file
# compressible), then times RUNS times each, pinned with taskset to the cores CORES (default
# 0-3, four cores):
#   mksetup    building the package, compressing on all the cores it may use;
#   mksetup-1  the same with MKSETUP_THREADS=1 (one compressing thread);
#   tar|gzip   tar -cf - of the files piped into gzip -9 (the same zlib level);
# and prints each run's wall time (and mksetup's CPU time: on a busy machine a wall time far
# above CPU time / cores means the cores were shared), peak RSS, the medians and the ratios. It checks that
# both mksetup builds wrote the same bytes. Environment: FILES (2000), SIZE_MIB (256),
# FOLDERS (40), RUNS (3), CORES (0-3), WORK (a folder for the data; default a temporary one,
# removed). Never part of the test run.
set -euo pipefail
bin=$(cd "${1:-$(dirname "$0")/../build/bin}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
files=${FILES:-2000}
size_mib=${SIZE_MIB:-256}
folders=${FOLDERS:-40}
runs=${RUNS:-3}
cores=${CORES:-0-3}
work=${WORK:-$(mktemp -d)}
[ -n "${WORK:-}" ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work"

echo "bench: $files files, $size_mib MiB, $runs runs on cores $cores, in $work"
rm -rf "$work/src" "$work/pkg" "$work/pkg1"
python3 "$here/fileset.py" "$work" "$files" "$size_mib" "$folders"
pin() { taskset -c "$cores" "$@"; }
declare -a mk_t mk_m one_t one_m tar_t
for r in $(seq "$runs"); do
  rm -rf "$work/pkg" "$work/pkg1" "$work/pkg.tar.gz"
  sync
  pin /usr/bin/time -f "%e %M %U" -o "$work/mk.time" "$bin/mksetup" "$work/bench.json" "$work/pkg" >/dev/null
  sync
  MKSETUP_THREADS=1 pin /usr/bin/time -f "%e %M %U" -o "$work/one.time" \
    "$bin/mksetup" "$work/bench.json" "$work/pkg1" >/dev/null
  cmp -s "$work/pkg/SETUP.1" "$work/pkg1/SETUP.1" && cmp -s "$work/pkg/SETUP.0" "$work/pkg1/SETUP.0" ||
    { echo "bench: one thread and all cores wrote different packages" >&2; exit 1; }
  sync
  /usr/bin/time -f "%e" -o "$work/tar.time" \
    bash -c 'cd "$1/src" && taskset -c "$2" tar -cf - . | taskset -c "$2" gzip -9 >"$1/pkg.tar.gz"' \
    _ "$work" "$cores"
  read -r mt mm mu <"$work/mk.time"
  read -r ot om ou <"$work/one.time"
  read -r tt <"$work/tar.time"
  mk_t+=("$mt") mk_m+=("$mm") one_t+=("$ot") one_m+=("$om") tar_t+=("$tt")
  echo "run $r: mksetup ${mt} s (${mu} s CPU) ${mm} KiB, mksetup-1 ${ot} s (${ou} s CPU) ${om} KiB," \
    "tar|gzip ${tt} s"
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
m=$(median "${mk_t[@]}") o=$(median "${one_t[@]}") t=$(median "${tar_t[@]}")
echo "bench: package $(du -sm "$work/pkg" | cut -f1) MiB, tar.gz $(du -sm "$work/pkg.tar.gz" | cut -f1) MiB"
echo "median: mksetup $m s (peak RSS $(median "${mk_m[@]}") KiB), mksetup-1 $o s" \
  "(peak RSS $(median "${one_m[@]}") KiB), tar|gzip $t s"
echo "tar|gzip / mksetup $(awk -v a="$t" -v b="$m" 'BEGIN {printf "%.2f", a / b}') x," \
  "mksetup-1 / mksetup $(awk -v a="$o" -v b="$m" 'BEGIN {printf "%.2f", a / b}') x"
