#!/usr/bin/env bash
# Installing a large package with setup, side by side with tar on the same files.
#
#   bench/install_vs_tar.sh [BUILD_BIN_DIR]
#
# Makes, in one run, FILES files of SIZE_MIB MiB in all (mixed sizes from a few hundred bytes to
# a few MiB, about half of each file compressible), a package of them with mksetup and a
# tar.gz at the same zlib level (9); then times RUNS times each, on the same disk:
#   setup  installing the package unattended into a fresh machine (wizard included);
#   tar    -xzf of the archive into a fresh folder;
# and prints each run's wall time and peak RSS and the medians. Environment: FILES (2000),
# SIZE_MIB (256), FOLDERS (40), RUNS (5), WORK (a folder for the data; default a temporary one,
# removed). FILES=20000 SIZE_MIB=64 FOLDERS=1 checks the per-file cost in one large folder.
# Never part of the test run.
set -euo pipefail
bin=$(cd "${1:-$(dirname "$0")/../build/bin}" && pwd)
files=${FILES:-2000}
size_mib=${SIZE_MIB:-256}
folders=${FOLDERS:-40}
runs=${RUNS:-5}
work=${WORK:-$(mktemp -d)}
[ -n "${WORK:-}" ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work"
export QT_QPA_PLATFORM=offscreen

echo "bench: $files files, $size_mib MiB, $runs runs, in $work"
rm -rf "$work/src" "$work/pkg" "$work/runs"
python3 - "$work/src" "$files" "$size_mib" "$folders" <<'PY'
import json, os, random, sys
root, count, total, folders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]) << 20, int(sys.argv[4])
rng = random.Random(14)
# Log-uniform sizes, scaled to the total.
raw = [2 ** rng.uniform(8, 22) for _ in range(count)]
scale = total / sum(raw)
sizes = [max(1, int(s * scale)) for s in raw]
sizes[-1] += total - sum(sizes)
words = b"anzhuang setup slice data file install version registry folder shell link "
entries = []
for i, size in enumerate(sizes):
    folder = "d%02d" % (i % folders)
    os.makedirs(os.path.join(root, folder), exist_ok=True)
    name = "%s/f%05d.bin" % (folder, i)
    half = size // 2
    text = (words * (half // len(words) + 1))[:half]
    with open(os.path.join(root, name), "wb") as f:
        f.write(os.urandom(size - half) + text)
    entries.append({"DestName": "{app}\\" + name.replace("/", "\\"), "source": "src/" + name,
                    "FileTime": "2024-05-01 12:00:00"})
desc = {"header": {"ProductName": "Bench", "DefaultDir": "C:\\Bench",
                   "Options": ["hoOwnAppDir", "hoNoIconsOption"]},
        "output": {"sliceSize": 0}, "files": entries}
json.dump(desc, open(os.path.join(root, "..", "bench.json"), "w"))
PY
"$bin/mksetup" --dist "$work/bench.json" "$work/pkg" >/dev/null
(cd "$work/src" && tar -I 'gzip -9' -cf "$work/pkg.tar.gz" .)
echo "bench: package $(du -sm "$work/pkg" | cut -f1) MiB, tar.gz $(du -sm "$work/pkg.tar.gz" | cut -f1) MiB"

# welcome, folder, ready (installs), finished
printf 'click NextButton\nclick NextButton\nclick NextButton\nclick NextButton\n' >"$work/script"
mkdir -p "$work/runs"
declare -a setup_t setup_m tar_t tar_m
for r in $(seq "$runs"); do
  rm -rf "$work/runs/m" "$work/runs/tar"
  "$bin/winsim" new "$work/runs/m" >/dev/null
  sync
  WINSIM_MACHINE="$work/runs/m" SETUP_SCRIPT="$work/script" SETUP_TRANSCRIPT="$work/runs/t" \
    /usr/bin/time -f "%e %M" -o "$work/runs/setup.time" "$work/pkg/SETUP.EXE"
  installed=$(find "$work/runs/m/drives/c/Bench" -type f | wc -l)
  [ "$installed" = "$files" ] || { echo "bench: setup installed $installed files" >&2; exit 1; }
  mkdir "$work/runs/tar"
  sync
  /usr/bin/time -f "%e %M" -o "$work/runs/tar.time" tar -xzf "$work/pkg.tar.gz" -C "$work/runs/tar"
  read -r st sm <"$work/runs/setup.time"
  read -r tt tm <"$work/runs/tar.time"
  setup_t+=("$st") setup_m+=("$sm") tar_t+=("$tt") tar_m+=("$tm")
  echo "run $r: setup ${st} s ${sm} KiB, tar ${tt} s ${tm} KiB"
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
ms=$(median "${setup_t[@]}") mt=$(median "${tar_t[@]}")
echo "median: setup $ms s (peak RSS $(median "${setup_m[@]}") KiB), tar $mt s," \
  "ratio $(awk -v a="$ms" -v b="$mt" 'BEGIN {printf "%.2f", a / b}')"
