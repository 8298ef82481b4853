#!/usr/bin/env bash
# Installing a large package with setup, side by side with tar on the same files.
#
#   bench/install_vs_tar.sh [BUILD_BIN_DIR]
#
# Makes, in one run, FILES files of SIZE_MIB MiB in all (mixed sizes from a few hundred bytes to
# a few MiB, about half of each file compressible), a package of them with mksetup and a
# tar.gz at the same zlib level (9); then times RUNS times each, paired, on the same disk:
#   setup      installing the package unattended into a fresh machine (wizard included);
#   tar        -xzf of the archive into a fresh folder (GNU gzip's inflater);
#   pigz       tar -I pigz -xf of the same archive (zlib's inflater);
#   uninstall  winsim uninstall of what setup installed;
#   rollback   setup again, failing at the last file's rename and aborting (the rollback of
#              every file before it);
#   rm         rm -rf of the tree tar made;
# and prints each run's wall time and peak RSS, the medians, the ratios and setup's time per
# file. Files go round the folders in list order (file i in folder i mod FOLDERS), as packages
# list them. Environment: FILES (2000), SIZE_MIB (256), FOLDERS (40), RUNS (5), WORK (a folder
# for the data; default a temporary one, removed), UNDO (1: time uninstall and rollback; 0:
# not). Run it on two cores: taskset -c 2,3 bench/install_vs_tar.sh. Never part of the test
# run.
set -euo pipefail
bin=$(cd "${1:-$(dirname "$0")/../build/bin}" && pwd)
files=${FILES:-2000}
size_mib=${SIZE_MIB:-256}
folders=${FOLDERS:-40}
runs=${RUNS:-5}
undo=${UNDO:-1}
work=${WORK:-$(mktemp -d)}
[ -n "${WORK:-}" ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work"
export QT_QPA_PLATFORM=offscreen

echo "bench: $files files, $size_mib MiB, $runs runs, in $work"
rm -rf "$work/src" "$work/pkg" "$work/runs"
uninstaller=()
[ "$undo" = 1 ] && uninstaller=(--uninstaller)
python3 "$(dirname "$0")/fileset.py" "$work" "$files" "$size_mib" "$folders" "${uninstaller[@]}"
"$bin/mksetup" --dist "$work/bench.json" "$work/pkg" >/dev/null
(cd "$work/src" && tar -I 'gzip -9' -cf "$work/pkg.tar.gz" .)
echo "bench: package $(du -sm "$work/pkg" | cut -f1) MiB, tar.gz $(du -sm "$work/pkg.tar.gz" | cut -f1) MiB"

# welcome, folder, ready (installs), finished
printf 'click NextButton\nclick NextButton\nclick NextButton\nclick NextButton\n' >"$work/script"
mkdir -p "$work/runs"
declare -a setup_t setup_m tar_t tar_m pigz_t uninstall_t rollback_t rm_t
timed() {  # timed NAME COMMAND...: runs the command, its wall time and peak RSS in NAME.time
  local name=$1
  shift
  sync
  /usr/bin/time -f "%e %M" -o "$work/runs/$name.time" "$@"
}
for r in $(seq "$runs"); do
  rm -rf "$work/runs/m" "$work/runs/tar" "$work/runs/pigz"
  "$bin/winsim" new "$work/runs/m" >/dev/null
  WINSIM_MACHINE="$work/runs/m" SETUP_SCRIPT="$work/script" SETUP_TRANSCRIPT="$work/runs/t" \
    timed setup "$work/pkg/SETUP.EXE"
  installed=$(find "$work/runs/m/drives/c/Bench" -type f -name 'f*.bin' | wc -l)
  [ "$installed" = "$files" ] || { echo "bench: setup installed $installed files" >&2; exit 1; }
  mkdir "$work/runs/tar" "$work/runs/pigz"
  timed tar tar -xzf "$work/pkg.tar.gz" -C "$work/runs/tar"
  timed pigz tar -I pigz -xf "$work/pkg.tar.gz" -C "$work/runs/pigz"
  read -r st sm < <(tail -n 1 "$work/runs/setup.time")
  read -r tt tm < <(tail -n 1 "$work/runs/tar.time")
  read -r pt _ < <(tail -n 1 "$work/runs/pigz.time")
  setup_t+=("$st") setup_m+=("$sm") tar_t+=("$tt") tar_m+=("$tm") pigz_t+=("$pt")
  line="run $r: setup ${st} s ${sm} KiB, tar ${tt} s ${tm} KiB, pigz ${pt} s"
  if [ "$undo" = 1 ]; then
    key=$("$bin/winsim" programs "$work/runs/m" | head -1 | sed 's/^HKLM\\//')
    SETUP_SCRIPT=/dev/null WINSIM_MACHINE="$work/runs/m" \
      timed uninstall "$bin/winsim" uninstall "$work/runs/m" --program "$key" >/dev/null 2>&1
    left=$({ find "$work/runs/m/drives/c/Bench" -type f -name 'f*.bin' 2>/dev/null || true; } | wc -l)
    [ "$left" = 0 ] || { echo "bench: uninstall left $left files" >&2; exit 1; }
    # The last file's rename fails (each file is renamed into place once): Abort rolls back.
    rm -rf "$work/runs/m"
    "$bin/winsim" new "$work/runs/m" >/dev/null
    printf 'answer abort\n' | cat - "$work/script" >"$work/runs/abort.script"
    WINSIM_MACHINE="$work/runs/m" SETUP_SCRIPT="$work/runs/abort.script" \
      SETUP_TRANSCRIPT="$work/runs/t2" WINSIM_FAULTS="MoveFile:$files:5" \
      timed rollback "$work/pkg/SETUP.EXE" || true
    left=$({ find "$work/runs/m/drives/c/Bench" -type f 2>/dev/null || true; } | wc -l)
    grep -q '"answer":"abort"' "$work/runs/t2" && [ "$left" = 0 ] ||
      { echo "bench: the rollback did not run or left $left files" >&2; exit 1; }
    timed rm rm -rf "$work/runs/tar"
    read -r ut _ < <(tail -n 1 "$work/runs/uninstall.time")
    read -r rt _ < <(tail -n 1 "$work/runs/rollback.time")
    read -r mt _ < <(tail -n 1 "$work/runs/rm.time")
    uninstall_t+=("$ut") rollback_t+=("$rt") rm_t+=("$mt")
    line="$line, uninstall ${ut} s, setup + rollback ${rt} s, rm -rf ${mt} s"
  fi
  echo "$line"
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
ms=$(median "${setup_t[@]}") mt=$(median "${tar_t[@]}") mp=$(median "${pigz_t[@]}")
echo "median: setup $ms s (peak RSS $(median "${setup_m[@]}") KiB), tar $mt s," \
  "ratio $(ratio "$ms" "$mt"); pigz $mp s, ratio $(ratio "$ms" "$mp");" \
  "$(awk -v a="$ms" -v n="$files" 'BEGIN {printf "%.3f", a * 1000 / n}') ms a file"
if [ "$undo" = 1 ]; then
  mu=$(median "${uninstall_t[@]}") mr=$(median "${rollback_t[@]}") mm=$(median "${rm_t[@]}")
  # The rollback's own time: the failed run less an installation's.
  mb=$(awk -v a="$mr" -v b="$ms" 'BEGIN {printf "%.2f", (a > b) ? a - b : 0}')
  echo "median: uninstall $mu s, ratio $(ratio "$mu" "$mm") to rm -rf $mm s;" \
    "rollback about $mb s (setup + rollback $mr s), ratio $(ratio "$mb" "$mm")"
fi
