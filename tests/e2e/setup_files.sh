#!/usr/bin/env bash
# setup installs the sample packages file for file through the wizard with a script: the demo
# from a flat distribution folder; the multi-disk example from a CD whose DISK1, DISK2, ...
# folders are found as siblings; and the multi-disk example again with only DISK1 on the CD,
# the other disks in a folder the user names in the insert-disk dialog. Every installed file
# equals its source byte for byte, and no temporary file is left anywhere.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
src=${ANZHUANG_SOURCE_DIR:?}
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

fail() { echo "FAIL: $*" >&2; exit 1; }

# same SOURCE INSTALLED: the bytes are equal.
same() { cmp -s "$1" "$2" || fail "$2 differs from $1"; }
# same_text SOURCE INSTALLED: a text file as mksetup writes it (code page 936, CR LF).
same_text() {
  python3 - "$1" "$2" <<'PY' || fail "$2 differs from the text $1"
import sys
text = open(sys.argv[1], encoding="utf-8-sig").read().replace("\r\n", "\n").replace("\r", "\n")
want = text.replace("\n", "\r\n").encode("gbk")
sys.exit(0 if open(sys.argv[2], "rb").read() == want else 1)
PY
}
# run_setup MACHINE SETUP.EXE SCRIPT TRANSCRIPT: runs setup, which must complete.
run_setup() {
  set +e
  WINSIM_MACHINE="$1" SETUP_SCRIPT="$3" SETUP_TRANSCRIPT="$4" SETUP_SCRIPT_TIMEOUT=20 \
    "$2" 2>"$work/err"
  local status=$?
  set -e
  [ $status = 0 ] || fail "setup exit status $status: $(cat "$work/err") $(cat "$4")"
  if grep -q '"event":"error"' "$4"; then fail "a script error: $(cat "$4")"; fi
  if find "$1/drives" -name 'qz-*' | grep -q .; then fail "temporary files left in $1"; fi
}
clicks() { for _ in $(seq "$1"); do echo "click NextButton"; done; }

# The demo: welcome, license, information, folder, group, ready; information after, finished.
"$bin/mksetup" --dist "$src/examples/demo/demo.json" "$work/demo" >/dev/null
"$bin/winsim" new "$work/m1" >/dev/null
clicks 8 >"$work/demo.script"
run_setup "$work/m1" "$work/demo/SETUP.EXE" "$work/demo.script" "$work/t1"
app="$work/m1/drives/c/Program Files/星光记事本"
files="$src/examples/demo/files"
same "$files/xgjsb.exe" "$app/xgjsb.exe"
same "$files/xgcore.dll" "$app/xgcore.dll"
same "$files/unins.exe" "$app/unins000.exe"
same_text "$files/readme.txt" "$app/自述.txt"
same_text "$files/help.txt" "$app/文档/帮助.txt"
[ -f "$app/模板/空白.txt" ] && [ ! -s "$app/模板/空白.txt" ] || fail "no empty template"
if find "$work/m1/drives" -name setup-helper.exe | grep -q .; then fail "the helper stayed"; fi

# The multi-disk example on a CD (drive D:), started from D:\DISK1: welcome, information,
# folder, group, ready, finished.
"$bin/mksetup" --dist "$src/examples/multidisk/multidisk.json" "$work/cd" >/dev/null
[ -d "$work/cd/DISK3" ] || fail "the example has fewer than three disks"
"$bin/winsim" new "$work/m2" --drive "D:cdrom:$work/cd" >/dev/null
clicks 6 >"$work/cd.script"
run_setup "$work/m2" "$work/cd/DISK1/SETUP.EXE" "$work/cd.script" "$work/t2"
app="$work/m2/drives/c/Program Files/多盘示例/章节"
files="$src/examples/multidisk/files"
same_text "$files/chapter1.txt" "$app/第一章.txt"
same_text "$files/chapter2.txt" "$app/第二章.txt"
same_text "$files/chapter3.txt" "$app/第三章.txt"
! grep -q '"form":"TNewDiskForm"' "$work/t2" || fail "the disk dialog showed for sibling disks"

# Only DISK1 on the CD; the other disks lie in C:\Media. The dialog asks for disk 2 once:
# after that the sibling folders of the chosen one are found without asking.
mkdir -p "$work/cd1" "$work/m3"
cp -a "$work/cd/DISK1" "$work/cd1/"
"$bin/winsim" new "$work/m3" --drive "D:cdrom:$work/cd1" >/dev/null
mkdir "$work/m3/drives/c/Media"
for d in "$work"/cd/DISK*; do
  [ "$(basename "$d")" = DISK1 ] || cp -a "$d" "$work/m3/drives/c/Media/"
done
{ clicks 5; echo "wait 安装程序需要下一张盘"; echo 'set PathEdit " C:\Media\DISK2 "';
  echo "click OKButton"; clicks 1; } >"$work/dialog.script"
run_setup "$work/m3" "$work/cd1/DISK1/SETUP.EXE" "$work/dialog.script" "$work/t3"
app="$work/m3/drives/c/Program Files/多盘示例/章节"
same_text "$files/chapter1.txt" "$app/第一章.txt"
same_text "$files/chapter2.txt" "$app/第二章.txt"
same_text "$files/chapter3.txt" "$app/第三章.txt"
dialogs=$(grep -c '"form":"TNewDiskForm","caption":"安装程序需要下一张盘","visible":true' "$work/t3" || true)
[ "$dialogs" = 1 ] || fail "$dialogs disk dialogs: $(cat "$work/t3")"

# Floppies: the disks are folders inserted into drive A: one after the other. Setup starts
# from A:\SETUP.EXE with disk 1 in the drive; each time the dialog asks for the next disk,
# this test inserts it with winsim insert and then lets the script press OK.
"$bin/mksetup" --dist --disks "$src/examples/multidisk/multidisk.json" "$work/fd" >/dev/null
disks=$(ls -d "$work"/fd/DISK* | wc -l)
"$bin/winsim" new "$work/m4" >/dev/null
"$bin/winsim" insert "$work/m4" A: "$work/fd/DISK1" >/dev/null
{ clicks 5
  for n in $(seq 2 "$disks"); do
    echo "wait 安装程序需要下一张盘"; echo "wait-file $work/inserted$n"; echo "click OKButton"
  done
  clicks 1; } >"$work/floppy.script"
(
  for n in $(seq 2 "$disks"); do
    for _ in $(seq 600); do
      shown=$(cat "$work/t4" 2>/dev/null |
        grep -c '"form":"TNewDiskForm","caption":"安装程序需要下一张盘","visible":true' || true)
      [ "$shown" -ge $((n - 1)) ] && break
      sleep 0.1
    done
    "$bin/winsim" insert "$work/m4" A: "$work/fd/DISK$n" >/dev/null
    touch "$work/inserted$n"
  done
) &
run_setup "$work/m4" "$work/fd/DISK1/SETUP.EXE" "$work/floppy.script" "$work/t4"
wait
app="$work/m4/drives/c/Program Files/多盘示例/章节"
same_text "$files/chapter1.txt" "$app/第一章.txt"
same_text "$files/chapter2.txt" "$app/第二章.txt"
same_text "$files/chapter3.txt" "$app/第三章.txt"
dialogs=$(grep -c '"form":"TNewDiskForm","caption":"安装程序需要下一张盘","visible":true' "$work/t4" || true)
[ "$dialogs" = $((disks - 1)) ] || fail "$dialogs disk dialogs for $disks disks: $(cat "$work/t4")"
echo "ok"
