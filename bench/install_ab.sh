#!/usr/bin/env bash
# Two builds of setup installing the same package, paired run by run: a change's before and
# after measured at the same moments of a shared machine.
#
#   WORK=FOLDER bench/install_ab.sh BIN_A BIN_B
#
# FOLDER is one that bench/install_vs_tar.sh was run with (WORK=FOLDER kept): its package
# (pkg/) and wizard script are used. BIN_A and BIN_B are build/bin folders (or copies of
# their setup and winsim). Each of RUNS (5) rounds installs the package with A, then with B,
# each into a fresh machine, and the medians of the wall times and peak RSS are printed with
# the ratio B / A. Run it on two cores: taskset -c 2,3 bench/install_ab.sh A B. Never part
# of the test run.
set -euo pipefail
work=${WORK:?WORK: the folder of an install_vs_tar.sh run}
a=$(cd "$1" && pwd)
b=$(cd "$2" && pwd)
runs=${RUNS:-5}
[ -f "$work/pkg/SETUP.0" ] && [ -f "$work/script" ] || {
  echo "bench: $work holds no package of install_vs_tar.sh" >&2
  exit 1
}
export QT_QPA_PLATFORM=offscreen
# Each build's own copy of the package: setup reads its data beside its own file, and a link
# leading out of that folder would be refused, so the data files are hard links.
for v in a b; do
  bin=$a
  [ "$v" = b ] && bin=$b
  rm -rf "$work/ab-$v"
  mkdir -p "$work/ab-$v"
  for f in "$work"/pkg/SETUP.[0-9]*; do ln "$f" "$work/ab-$v/"; done
  ln -s "$bin/setup" "$work/ab-$v/SETUP.EXE"
done
declare -a time_a time_b rss_a rss_b
for r in $(seq "$runs"); do
  line="run $r:"
  for v in a b; do
    rm -rf "$work/ab-machine"
    "$a/winsim" new "$work/ab-machine" >/dev/null
    sync
    WINSIM_MACHINE="$work/ab-machine" SETUP_SCRIPT="$work/script" \
      SETUP_TRANSCRIPT="$work/ab-transcript" \
      /usr/bin/time -f "%e %M" -o "$work/ab.time" "$work/ab-$v/SETUP.EXE"
    read -r t m < <(tail -n 1 "$work/ab.time")
    if [ "$v" = a ]; then time_a+=("$t") rss_a+=("$m"); else time_b+=("$t") rss_b+=("$m"); fi
    line="$line $v ${t} s ${m} KiB,"
  done
  echo "${line%,}"
done
rm -rf "$work/ab-machine" "$work/ab-a" "$work/ab-b"
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
ma=$(median "${time_a[@]}") mb=$(median "${time_b[@]}")
echo "median: a $ma s (peak RSS $(median "${rss_a[@]}") KiB), b $mb s" \
  "(peak RSS $(median "${rss_b[@]}") KiB), b / a $(awk -v a="$ma" -v b="$mb" 'BEGIN {printf "%.2f", b / a}');" \
  "load $(cut -d ' ' -f 1-3 /proc/loadavg)"
