#!/usr/bin/env bash
# mksetup's errors, one row each: the exit code (2 misuse, 1 failed, 0 done), the words that
# name the thing (the JSON place, the file, the option), and no output written on failure.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
src=${ANZHUANG_SOURCE_DIR:?}
. "$src/tests/e2e/cases.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
m="$bin/mksetup"

cat >"$work/noname.json" <<'JSON'
{"header": {"ProductName": ""}, "files": [{"DestName": "a.txt", "text": "a"}]}
JSON
cat >"$work/nodest.json" <<'JSON'
{"header": {"ProductName": "P"}, "files": [{"DestName": "", "text": "a"}]}
JSON
# 1 KB of file data: 200 slices of 17 bytes.
hex=$(for _ in 1 2 3 4; do printf '%02x' $(seq 0 255); done)
printf '{"header": {"ProductName": "P"}, "files": [{"DestName": "a.bin", "bytes": "%s"}]}\n' "$hex" \
  >"$work/ok.json"
: >"$work/empty.0"
"$m" "$work/ok.json" "$work/good" >/dev/null
head -c 40 "$work/good/SETUP.0" >"$work/cut.0"

#        name            code words                                         watch        command
run_case empty-product   1 "/header/ProductName|must not be empty"          "$work"      "$m" "$work/noname.json" "$work/out"
run_case empty-dest      1 "/files/0/DestName|must not be empty"            "$work"      "$m" "$work/nodest.json" "$work/out"
case "$CASE_OUTPUT" in *usage:*) fail "empty-dest: usage shown for a failure" ;; esac
run_case dump-empty      1 "$work/empty.0|cut short"                        "$work"      "$m" --dump "$work/empty.0"
case "$CASE_OUTPUT" in *usage:*) fail "dump-empty: usage shown for a failure" ;; esac
run_case dump-cut        1 "$work/cut.0"                                    "$work"      "$m" --dump "$work/cut.0"
run_case missing-desc    1 "none.json"                                      "$work"      "$m" "$work/none.json" "$work/out"
run_case slice-huge      2 "--slice-size 99999999999999999999 is too large" "$work"     "$m" --slice-size 99999999999999999999 "$work/ok.json" "$work/out"
run_case slice-word      2 "--slice-size needs a whole number"              "$work"      "$m" --slice-size lots "$work/ok.json" "$work/out"
run_case unknown-option  2 "not expected: --bogus|Usage: mksetup"           "$work"      "$m" --bogus "$work/ok.json" "$work/out"
run_case many-slices     0 "warning: |slice files"                          -            "$m" --stored --slice-size 17 "$work/ok.json" "$work/many"
echo "ok"
