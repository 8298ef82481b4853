#!/usr/bin/env bash
# winsim reg: add, query, export and delete on a machine, with the exit codes of reg.
set -euo pipefail
winsim="${ANZHUANG_BIN_DIR:-build/bin}/winsim"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# A Windows NT machine whose user has no administrative rights: winsim still may write
# HKEY_LOCAL_MACHINE, as the machine's operator.
mkdir -p "$dir/m"
echo '{"format":1,"platform":"nt","version":{"major":4,"minor":0},"admin":false,"drives":[]}' > "$dir/m/machine.json"
m="$dir/m"

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_rc() {  # expect_rc CODE COMMAND...
  local want=$1; shift
  set +e; "$@" >"$dir/out" 2>"$dir/err"; local rc=$?; set -e
  [ "$rc" -eq "$want" ] || { cat "$dir/out" "$dir/err" >&2; fail "$* gave $rc, wanted $want"; }
}

expect_rc 0 "$winsim" reg add "$m" 'HKLM\Software\示例' /v 名称 /d '安装 "程序"' /f
expect_rc 0 "$winsim" reg add "$m" 'HKEY_LOCAL_MACHINE\SOFTWARE\示例' /ve /d 默认
expect_rc 0 "$winsim" reg add "$m" 'HKLM\Software\示例\Sub' /v n /t REG_DWORD /d 0x2A
expect_rc 0 "$winsim" reg "$m" add 'HKLM\Software\示例' /v m /t REG_MULTI_SZ /d 'a\0b'
expect_rc 0 "$winsim" reg add "$m" 'HKCU\Software\X' /v b /t REG_BINARY /d 01fF
expect_rc 0 "$winsim" reg add "$m" 'HKCR\.abc' /ve /d abcfile

expect_rc 0 "$winsim" reg export "$m" 'hklm\software\示例'
expected=$'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\示例]\n@="默认"\n"m"=hex(7):61,00,62,00,00\n"名称"="安装 \\"程序\\""\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\示例\\Sub]\n"n"=dword:0000002a'
[ "$(cat "$dir/out")" = "$expected" ] || { cat "$dir/out"; fail "export text"; }

# Written to a file: the bytes of a REGEDIT4 file of a Chinese Windows.
expect_rc 0 "$winsim" reg export "$m" 'HKCR\.abc' "$dir/abc.reg"
printf 'REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\.abc]\r\n@="abcfile"\r\n\r\n' | cmp - "$dir/abc.reg" ||
  fail "exported file"
printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\\xca\xbe\xc0\xfd]' > "$dir/gbk"
expect_rc 0 "$winsim" reg export "$m" 'HKLM\Software\示例' "$dir/full.reg"
grep -qF "$(cat "$dir/gbk")" "$dir/full.reg" || fail "names in code page 936"

expect_rc 1 "$winsim" reg query "$m" 'HKLM\Software\示例' /v n
expect_rc 0 "$winsim" reg query "$m" 'HKLM\Software\示例\Sub' /v n
grep -q '    n    REG_DWORD    0x2a' "$dir/out" || fail "query of a value"
expect_rc 0 "$winsim" reg query "$m" 'HKLM\Software\示例' /s
grep -q '(Default)    REG_SZ    默认' "$dir/out" || fail "query /s default value"
grep -q 'HKEY_LOCAL_MACHINE\\Software\\示例\\Sub' "$dir/out" || fail "query /s subkey"

# Overwriting and deleting need /f when there is nobody to ask (a misuse: the switch is
# missing); nothing changes without it.
expect_rc 2 "$winsim" reg add "$m" 'HKCU\Software\X' /v b /t REG_BINARY /d 02 </dev/null
expect_rc 2 "$winsim" reg delete "$m" 'HKLM\Software\示例' </dev/null
expect_rc 0 "$winsim" reg query "$m" 'HKCU\Software\X' /v b
grep -q 'REG_BINARY    01FF' "$dir/out" || fail "value changed without /f"
expect_rc 0 "$winsim" reg delete "$m" 'HKLM\Software\示例' /v m /f
expect_rc 1 "$winsim" reg query "$m" 'HKLM\Software\示例' /v m
expect_rc 0 "$winsim" reg delete "$m" 'HKLM\Software\示例' /f
expect_rc 1 "$winsim" reg query "$m" 'HKLM\Software\示例\Sub'
grep -q 'unable to find' "$dir/err" || fail "message for a missing key"

# Misuse: exit code 2.
expect_rc 2 "$winsim" reg add "$m" 'HKXX\Software' /v a /d b
expect_rc 2 "$winsim" reg add "$m" 'HKCU\Software' /v a /t REG_DWORD /d twelve
expect_rc 2 "$winsim" reg add "$m" 'HKCU\Software' /v a /t REG_BINARY /d 123
expect_rc 2 "$winsim" reg frobnicate "$m" 'HKCU\Software'

# /v and /ve together are refused and change nothing (not the default value either).
expect_rc 2 "$winsim" reg add "$m" 'HKCU\Software\Y' /v A /ve /d x /f
expect_rc 2 "$winsim" reg add "$m" 'HKCU\Software\Y' /ve /v A /d x /f
expect_rc 1 "$winsim" reg query "$m" 'HKCU\Software\Y'
# So are /va with /v in delete, and a switch given twice.
expect_rc 2 "$winsim" reg delete "$m" 'HKCU\Software\X' /v b /va /f
expect_rc 2 "$winsim" reg add "$m" 'HKCU\Software\X' /v b /d 1 /d 2 /f
expect_rc 0 "$winsim" reg query "$m" 'HKCU\Software\X' /v b
grep -q 'REG_BINARY    01FF' "$dir/out" || fail "a refused command changed a value"
# Operations in capitals; a REG_DWORD with blanks before the number.
expect_rc 0 "$winsim" reg ADD "$m" 'HKCU\Software\Y' /v n /t REG_DWORD /d ' 7' /f
expect_rc 0 "$winsim" reg QUERY "$m" 'HKCU\Software\Y' /v n
grep -q '    n    REG_DWORD    0x7' "$dir/out" || fail "QUERY in capitals, blank before a number"
# Every key has a default value to show: one never set is "(value not set)".
expect_rc 0 "$winsim" reg query "$m" 'HKCU\Software\Y' /ve
grep -qF '    (Default)    REG_SZ    (value not set)' "$dir/out" || fail "unset default value"
echo "winsim reg: ok"
