#!/usr/bin/env bash
# winsim uninstall: changes made by hand on a fresh machine and recorded in an uninstall log
# file (written here byte by byte) are replayed in uninstall mode; afterwards the machine's
# snapshot equals the one taken before the changes. A damaged log changes nothing.
set -euo pipefail
winsim="${ANZHUANG_BIN_DIR:-build/bin}/winsim"
dir=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$dir"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$dir/xdg" LC_ALL=C  # lengths in bytes
mkdir -m 700 "$dir/xdg"
m="$dir/m"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$winsim" new "$m" >/dev/null
"$winsim" snapshot "$m" > "$dir/before"

# The changes an installation would make.
app="$m/drives/c/App"
mkdir "$app"
printf 'readme' | iconv -f UTF-8 -t CP936 > "$app/$(printf '说明.txt')"
printf 'help' > "$app/guide.hlp"
printf 'index' > "$app/guide.GID"
printf 'shared' > "$app/s.dll"
printf 'scratch' > "$app/data.tmp"
printf '#!/bin/sh\nrm -f data.tmp\n' > "$app/cleanup.sh"
printf '[Settings]\r\nkey=1\r\n' > "$app/app.ini"
"$winsim" reg add "$m" 'HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs' \
  /v 'C:\App\s.dll' /t REG_DWORD /d 1 >/dev/null
"$winsim" reg add "$m" 'HKCU\Software\Demo\Sub' /v n /d v >/dev/null
"$winsim" reg add "$m" 'HKCU\Software' /v DemoValue /d v >/dev/null
"$winsim" snapshot "$m" > "$dir/changed"
! cmp -s "$dir/before" "$dir/changed" || fail "the changes do not show"

# The uninstall log: records of 15 fixed bytes and their strings (code page 936), oldest
# first, behind a 340-byte header.
le() {  # le VALUE BYTES: the value little-endian
  local i
  for ((i = 0; i < $2; i++)); do printf "\\x$(printf %02x $((($1 >> (8 * i)) & 255)))"; done
}
count=0
: > "$dir/records"
rec() {  # rec KIND PARAM STRING...
  local kind=$1 param=$2
  shift 2
  : > "$dir/data"
  for s in "$@"; do printf '%s\0' "$s" | iconv -f UTF-8 -t CP936 >> "$dir/data"; done
  { le 0 8; le "$param" 4; le "$kind" 1; le "$(stat -c %s "$dir/data")" 2; cat "$dir/data"; } \
    >> "$dir/records"
  count=$((count + 1))
}
rec 1 18 'C:\App'                              # ukRemovePath: pfIsDir + pfNotifyShell
rec 2 0 'C:\App\说明.txt' '' '' ''             # ukRemoveFile
rec 2 0 'C:\App\guide.hlp' '' '' ''            # with its .GID side file
rec 2 8 'C:\App\s.dll' '' '' ''                # ffShared: asks, the script says yes
rec 6 $((0x80000001)) 'Software\Demo'          # ukRemoveRegKey under HKCU
rec 9 $((0x80000001)) 'Software' 'DemoValue'   # ukRemoveRegValue
rec 2 0 'C:\App\app.ini' '' '' ''
rec 5 1 'C:\App\app.ini' 'Settings'            # ukRemoveIniSection if empty
rec 4 0 'C:\App\app.ini' 'Settings' 'key'      # ukRemoveIniKey
rec 2 0 'C:\App\cleanup.sh' '' '' ''
rec 42 0 'C:\App'                              # a kind this program does not know
rec 0 0 'C:\App\cleanup.sh' '' ''              # ukRunProgram: runs first
name=$(printf '演示程序' | iconv -f UTF-8 -t CP936)
log="$dir/unins000.dat"
{
  printf 'z111o32\x1a'; le "$count" 4
  le ${#name} 1; printf '%s' "$name"; head -c $((63 - ${#name})) /dev/zero
  printf 'C:\\App'; head -c $((260 - 6)) /dev/zero
  le 1 1; le 0 3
  cat "$dir/records"
} > "$log"
[ "$(head -c 340 "$log" | wc -c)" -eq 340 ] || fail "header size"

# A damaged log (given by its Windows path) is refused with exit code 1 and changes nothing.
head -c -1 "$log" > "$m/drives/c/damaged.dat"
"$winsim" snapshot "$m" > "$dir/changed"
set +e
"$winsim" uninstall "$m" 'C:\damaged.dat' > "$dir/out" 2> "$dir/err"
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "damaged log gave $rc"
grep -q '已损坏' "$dir/err" || { cat "$dir/err"; fail "damaged log message"; }
"$winsim" snapshot "$m" | cmp -s - "$dir/changed" || fail "a damaged log changed the machine"
rm "$m/drives/c/damaged.dat"

printf 'answer yes 共享文件\n' > "$dir/script"
set +e
SETUP_SCRIPT="$dir/script" SETUP_TRANSCRIPT="$dir/transcript" \
  "$winsim" uninstall "$m" "$log" > "$dir/out" 2> "$dir/err"
rc=$?
set -e
[ "$rc" -eq 0 ] || { cat "$dir/out" "$dir/err" >&2; fail "uninstall gave $rc"; }
grep -q '"caption":"删除共享文件吗？"' "$dir/transcript" || fail "no shared-file question"
grep -q '"caption":"删除共享文件吗？".*"answer":"yes","by":"script"' "$dir/transcript" \
  || fail "the shared-file question not answered by the script"
grep -q '"event":"exit","code":0' "$dir/transcript" || fail "no exit event"
"$winsim" snapshot "$m" > "$dir/after"
diff "$dir/before" "$dir/after" || fail "the snapshot after uninstalling differs"
grep -q 'SHCNE_RMDIR SHCNF_PATHA "C:\\App"' "$m/state/shell.log" || fail "no shell notification"
echo "ok"
