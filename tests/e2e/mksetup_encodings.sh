#!/usr/bin/env bash
# mksetup reads text files as Chinese users save them: a GBK license, a UTF-8 information text
# with Notepad's byte-order mark and a UTF-16LE one end up in SETUP.0 as code page 936 with CR LF
# line ends; the build output says that GBK was assumed; bad files give errors that are valid
# UTF-8 and leave no output.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
mk="$bin/mksetup"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_in() { grep -qF -- "$1" <<<"$2" || fail "expected \"$1\" in: $2"; }
is_utf8() { iconv -f UTF-8 -t UTF-8 <<<"$1" >/dev/null 2>&1; }

cd "$work"
printf '\xd0\xed\xbf\xc9\xd0\xad\xd2\xe9\n\xb5\xda\xb6\xfe\xd0\xd0\n' >license.txt  # GBK, LF
printf '\xef\xbb\xbf安装前请阅读\r\n' >before.txt                                    # UTF-8 + mark
printf '\xff\xfe\x89\x5b\xc5\x88\x0a\x00' >after.txt                                 # UTF-16LE
cat >d.json <<'JSON'
{"header": {"ProductName": "编码"}, "LicenseText": {"file": "license.txt"},
 "InfoBeforeText": {"file": "before.txt"}, "InfoAfterText": {"file": "after.txt"}}
JSON

out=$("$mk" d.json out)
expect_in 'mksetup: d.json: /LicenseText/file: "./license.txt" was read as GBK (code page 936): 0xD0 0xED at byte 0 (line 1) is not UTF-8' "$out"
[ "$(grep -c 'was read as' <<<"$out")" = 1 ] || fail "notes for files that needed none: $out"
dump=$("$mk" --dump out/SETUP.0)
expect_in "LicenseText (18 bytes)" "$dump"  # two lines of 8 and 6 bytes, each with CR LF
expect_in "  | 许可协议" "$dump"
expect_in "  | 第二行" "$dump"
expect_in "InfoBeforeText (14 bytes)" "$dump"
expect_in "  | 安装前请阅读" "$dump"
expect_in "InfoAfterText (6 bytes)" "$dump"
expect_in "  | 安装" "$dump"

# Errors: exit status 1, the exact message, valid UTF-8, no output written.
check_error() {  # FILE-BYTES (printf format) EXPECTED
  printf "$1" >license.txt
  set +e
  err=$("$mk" d.json bad 2>&1 >/dev/null); status=$?
  set -e
  [ $status = 1 ] || fail "status $status for $1: $err"
  is_utf8 "$err" || fail "not UTF-8: $err"
  [ "$err" = "$2" ] || fail "message for $1: $err"
  [ ! -e bad ] || fail "output written for $1"
}
check_error '\xd6\xd0\xce\xc4\n\xff' \
  'mksetup: d.json: /LicenseText/file: "./license.txt" is neither UTF-8 nor GBK (code page 936): 0xD6 0xD0 at byte 0 (line 1) is not UTF-8, 0xFF at byte 5 (line 2) is not GBK'
check_error 'ok\n\xf0\x9f\x98\x80\n' \
  'mksetup: d.json: /LicenseText/file: "./license.txt": the character "😀" (U+1F600, line 2, column 1) cannot be written in code page 936'
check_error 'a\0b\0' \
  'mksetup: d.json: /LicenseText/file: "./license.txt" holds a NUL byte: 0x00 at byte 1 (line 1); a text has none (UTF-16 needs a byte-order mark)'

# A description that is not UTF-8 itself: the parser's message quotes no raw bytes.
printf '{"header": {"ProductName": "\xb1\xe0"}}' >gbk.json
set +e
err=$("$mk" gbk.json bad 2>&1 >/dev/null); status=$?
set -e
[ $status = 1 ] || fail "GBK description: status $status"
is_utf8 "$err" || fail "not UTF-8: $err"
expect_in 'mksetup: gbk.json: /: not valid JSON' "$err"

echo "mksetup_encodings: ok"
