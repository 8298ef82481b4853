#!/usr/bin/env bash
# winsim end to end: makes machines of every profile, checks their snapshots are equal for
# equal states, the media commands and the errors for bad input.
set -euo pipefail
winsim="${ANZHUANG_BIN_DIR:?}/winsim"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for profile in win95 win98 nt351 nt4 win2000; do
  "$winsim" new "$work/$profile" --profile "$profile" >/dev/null
  "$winsim" info "$work/$profile" | grep -q "^profile   $profile " || fail "info of $profile"
done
grep -q '"platform": "win9x"' "$work/win95/machine.json" || fail "win95 platform"
[ -d "$work/nt4/drives/c/WINNT/Profiles/Administrator/桌面" ] || fail "nt4 desktop folder"
[ -f "$work/win95/drives/c/WINDOWS/WIN.INI" ] || fail "win95 WIN.INI"

# Two machines in the same state print the same snapshot.
"$winsim" new "$work/again" --profile nt4 >/dev/null
a=$("$winsim" snapshot "$work/nt4" | sed 1d)
b=$("$winsim" snapshot "$work/again" | sed 1d)
[ "$a" = "$b" ] || fail "snapshots of equal machines differ"
echo x > "$work/again/drives/c/TEMP/new.txt"
b=$("$winsim" snapshot "$work/again" | sed 1d)
[ "$a" != "$b" ] || fail "a new file does not show in the snapshot"
grep -q 'C:\\TEMP\\new.txt ----A 2 ' <<<"$b" || fail "file line: $b"

# Drives given on the command line, media inserted and ejected.
mkdir -p "$work/cd/DISK1" "$work/floppy"
"$winsim" new "$work/drives" --drive "D:cdrom:$work/cd:PRODUCT" \
  --drive 'N:network:\\SERVER\APPS' --free C:1048576 >/dev/null
info=$("$winsim" info "$work/drives")
grep -q "drive     D:\\\\ cdrom $work/cd label PRODUCT" <<<"$info" || fail "cd drive: $info"
grep -q 'free 1048576' <<<"$info" || fail "free space override"
[ -d "$work/drives/shares/SERVER/APPS" ] || fail "share folder"
"$winsim" insert "$work/drives" A: "$work/floppy" >/dev/null
"$winsim" info "$work/drives" | grep -q "drive     A:\\\\ removable $work/floppy" || fail "insert"
"$winsim" eject "$work/drives" A: >/dev/null
"$winsim" info "$work/drives" | grep -q 'A:\\ removable (no medium)' || fail "eject"

# Bad input fails with a message and changes nothing.
! "$winsim" new "$work/nt4" 2>/dev/null || fail "a machine made over another"
! "$winsim" new "$work/bad" --profile win31 2>/dev/null || fail "unknown profile accepted"
! "$winsim" new "$work/bad2" --drive Q:floppy:/tmp 2>/dev/null || fail "bad drive accepted"
! "$winsim" insert "$work/drives" C: "$work/floppy" 2>/dev/null || fail "insert into C:"
! "$winsim" snapshot "$work/nothing" 2>/dev/null || fail "snapshot of no machine"
"$winsim" --help | grep -q snapshot || fail "help"
echo "winsim machine checks passed"
