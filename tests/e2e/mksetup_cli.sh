#!/usr/bin/env bash
# mksetup as a program: builds the bundled examples in every layout, dumps them, and refuses bad
# descriptions without touching an earlier output.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
src=${ANZHUANG_SOURCE_DIR:?}
mk="$bin/mksetup"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_in() { grep -qF -- "$1" <<<"$2" || fail "expected \"$1\" in: $2"; }

# The demo: flat layout, dumps with every file unpacking.
"$mk" "$src/examples/demo/demo.json" "$work/demo" >/dev/null
[ -f "$work/demo/SETUP.0" ] && [ -f "$work/demo/SETUP.1" ] || fail "demo files missing"
dump=$("$mk" --dump "$work/demo/SETUP.0")
expect_in '星光记事本 1.0' "$dump"
[ "$(grep -c '\[unpacks ok\]' <<<"$dump")" = 7 ] || fail "not all 7 demo files unpack: $dump"
# Windows 95 reads the desktop icon too (it is for 4.0 on both platforms), NT 3.51 does not.
expect_in 'icons (3 of 4' "$("$mk" --dump "$work/demo/SETUP.0" --windows nt351)"
expect_in 'icons (4)' "$("$mk" --dump "$work/demo/SETUP.0" --windows win95)"

# The multi-disk example: one slice per DISKn folder, found from DISK1.
"$mk" "$src/examples/multidisk/multidisk.json" "$work/md" >/dev/null
for n in 1 2 3; do [ -f "$work/md/DISK$n/SETUP.$n" ] || fail "DISK$n/SETUP.$n missing"; done
"$mk" --dump "$work/md/DISK1/SETUP.0" | grep -q 'FirstSlice=1  LastSlice=2' || fail "no stream crosses a disk"
"$mk" --dump "$work/md/DISK1/SETUP.0" >/dev/null || fail "multi-disk files do not unpack"

# One compressing thread or many: the same bytes.
MKSETUP_THREADS=1 "$mk" "$src/examples/multidisk/multidisk.json" "$work/md1" >/dev/null
MKSETUP_THREADS=7 "$mk" "$src/examples/multidisk/multidisk.json" "$work/md7" >/dev/null
diff -r "$work/md1" "$work/md7" >/dev/null || fail "one thread and seven threads wrote different bytes"

# Single file: the printed offsets find the setup data and the files.
out=$("$mk" --single-file "$src/examples/demo/demo.json" "$work/one")
read -r setup_offset data_offset < <(sed -n 's/^setup data offset \([0-9]*\), file data offset \([0-9]*\)$/\1 \2/p' <<<"$out")
[ -n "$data_offset" ] || fail "no offsets printed: $out"
"$mk" --dump "$work/one/SETUP.BIN" --offset "$setup_offset" --data-offset "$data_offset" \
  | grep -c '\[unpacks ok\]' | grep -qx 7 || fail "single file does not unpack"

# A damaged slice is reported, with exit status 1.
printf 'XXXX' | dd of="$work/demo/SETUP.1" bs=1 seek=40 conv=notrunc status=none
set +e
dump=$("$mk" --dump "$work/demo/SETUP.0"); status=$?
set -e
[ $status = 1 ] || fail "damaged slice: status $status"
expect_in 'DAMAGED' "$dump"

# Errors name the place, exit 1 and leave the earlier output as it was.
"$mk" "$src/examples/demo/demo.json" "$work/keep" >/dev/null
before=$(cd "$work/keep" && ls -lA --time-style=full-iso && md5sum SETUP.*)
mkdir -p "$work/bad"
cat >"$work/bad/missing.json" <<'JSON'
{"header": {"ProductName": "x"}, "files": [{"DestName": "a", "source": "nothere.bin"}]}
JSON
printf '{"header": {"ProductName": "x"},\n "dirs": [}' >"$work/bad/syntax.json"
for case in "missing.json:/files/0/source: cannot read" "syntax.json:not valid JSON: parse error at line 2"; do
  file=${case%%:*}
  words=${case#*:}
  set +e
  err=$("$mk" "$work/bad/$file" "$work/keep" 2>&1 >/dev/null); status=$?
  set -e
  [ $status = 1 ] || fail "$file: status $status"
  expect_in "$words" "$err"
done
[ "$before" = "$(cd "$work/keep" && ls -lA --time-style=full-iso && md5sum SETUP.*)" ] \
  || fail "a failed run changed the output folder"

# Usage errors exit 2.
set +e
"$mk" "$src/examples/demo/demo.json" 2>/dev/null; status=$?
set -e
[ $status = 2 ] || fail "usage error: status $status"

# --dist links SETUP.EXE to the setup program, or refuses when it is not built.
set +e
"$mk" --dist "$src/examples/demo/demo.json" "$work/dist" >/dev/null 2>&1; status=$?
set -e
if [ -x "$bin/setup" ]; then
  [ $status = 0 ] && [ "$(readlink "$work/dist/SETUP.EXE")" = "$bin/setup" ] || fail "--dist"
else
  [ $status = 1 ] && [ ! -e "$work/dist/SETUP.0" ] || fail "--dist without setup"
fi
echo "mksetup_cli: ok"
