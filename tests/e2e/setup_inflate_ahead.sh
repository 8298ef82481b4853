#!/usr/bin/env bash
# setup inflates the next files' streams on a second processor while it writes: a package of
# 300 files, 24 MiB (six times the worker's ring of 4 MiB), in one slice and in slices of
# 1 MiB, installed on one processor (one thread) and on all of them leaves the same machine,
# the same uninstall log and the same transcript; an uninstall then removes every file.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
src=${ANZHUANG_SOURCE_DIR:?}
cpus=$(taskset -pc $$ | sed 's/.*: //')
first=${cpus%%[,-]*}
# One processor alone: nothing to compare with.
[ "$(nproc)" -ge 2 ] || exit 77
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
fail() { echo "FAIL ($set): $*" >&2; exit 1; }

python3 "$src/bench/fileset.py" "$work" 300 24 4 --uninstaller
printf 'click NextButton\nclick NextButton\nclick NextButton\nclick NextButton\n' >"$work/script"
# install MACHINE [taskset -c CPU]: installs the package into a new machine.
install() {
  local m=$1
  shift
  "$bin/winsim" new "$m" >/dev/null
  WINSIM_MACHINE="$m" SETUP_SCRIPT="$work/script" SETUP_TRANSCRIPT="$m.transcript" \
    SETUP_SCRIPT_TIMEOUT=60 "$@" "$work/pkg/SETUP.EXE" 2>"$m.err" ||
    fail "setup failed: $(cat "$m.err")"
}
# The snapshot without the time that says when each run wrote its uninstall log (its bytes
# are compared below).
snapshot() {
  "$bin/winsim" snapshot "$1" | sed -E '/unins000\.dat /s/ [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:.]+ / TIME /'
}

for set in "one slice" "slices of 1 MiB"; do
  size=0
  [ "$set" = "one slice" ] || size=1048576
  python3 - "$work/bench.json" "$size" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
d["output"]["sliceSize"] = int(sys.argv[2])
json.dump(d, open(sys.argv[1], "w"))
PY
  rm -rf "$work/pkg" "$work/one" "$work/all"
  "$bin/mksetup" --dist "$work/bench.json" "$work/pkg" >/dev/null
  install "$work/one" taskset -c "$first"
  install "$work/all"
  installed=$(find "$work/all/drives/c/Bench" -type f -name 'f*.bin' | wc -l)
  [ "$installed" = 300 ] || fail "$installed files installed"
  (cd "$work/src" && find . -type f) | while read -r f; do
    cmp -s "$work/src/$f" "$work/all/drives/c/Bench/$f" || fail "$f differs from its source"
  done
  [ "$(snapshot "$work/one")" = "$(snapshot "$work/all")" ] ||
    fail "the machines differ: $(diff <(snapshot "$work/one") <(snapshot "$work/all") | head)"
  cmp -s "$work/one/drives/c/Bench/unins000.dat" "$work/all/drives/c/Bench/unins000.dat" ||
    fail "the uninstall logs differ"
  cmp -s "$work/one.transcript" "$work/all.transcript" || fail "the transcripts differ"
  key=$("$bin/winsim" programs "$work/all" | head -1 | sed 's/^HKLM\\//')
  SETUP_SCRIPT=/dev/null "$bin/winsim" uninstall "$work/all" --program "$key" >/dev/null 2>&1 ||
    fail "the uninstall failed"
  left=$({ find "$work/all/drives/c/Bench" -type f -name 'f*.bin' 2>/dev/null || true; } | wc -l)
  [ "$left" = 0 ] || fail "the uninstall left $left files"
done
echo "ok"
