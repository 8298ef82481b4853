#!/usr/bin/env bash
# setup as a program on the demo package: the background window comes up after start-up, the
# user leaves before installing, the exit code matches the transcript and the machine is left
# as it was (the temporary directory is gone); misuse without a machine exits 2.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
src=${ANZHUANG_SOURCE_DIR:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

fail() { echo "FAIL: $*" >&2; exit 1; }

"$bin/mksetup" --dist "$src/examples/demo/demo.json" "$work/dist" >/dev/null
[ -x "$work/dist/SETUP.EXE" ] || fail "no SETUP.EXE beside SETUP.0"
"$bin/winsim" new "$work/m" >/dev/null
"$bin/winsim" snapshot "$work/m" >"$work/before"

# Escape in the wizard once it is up (the background window swallows keys), then Yes to the
# leave-setup question.
printf 'answer yes 退出安装\nwait 欢迎\nkey Escape\n' >"$work/script"
set +e
WINSIM_MACHINE="$work/m" SETUP_SCRIPT="$work/script" SETUP_TRANSCRIPT="$work/t" \
  "$work/dist/SETUP.EXE" 2>"$work/err"
status=$?
set -e
[ $status = 1 ] || fail "exit status $status: $(cat "$work/err")"
grep -qF '"form":"TMainForm","caption":"安装 - 星光记事本","visible":true' "$work/t" \
  || fail "no background window: $(cat "$work/t")"
[ "$(tail -n 1 "$work/t")" = '{"event":"exit","code":1,"reason":"cancelled"}' ] || fail "last event: $(tail -n 1 "$work/t")"
if grep -q '"kind":"mkStop"' "$work/t"; then fail "an error box: $(cat "$work/t")"; fi
if grep -q '"event":"error"' "$work/t"; then fail "a script error: $(cat "$work/t")"; fi
grep -q '"caption":"退出安装".*"answer":"yes","by":"script"' "$work/t" \
  || fail "no leave question: $(cat "$work/t")"
"$bin/winsim" snapshot "$work/m" >"$work/after"
diff -u "$work/before" "$work/after" || fail "the machine changed"

# No machine: misuse, a message on stderr, no transcript box.
set +e
WINSIM_MACHINE="$work/none" SETUP_TRANSCRIPT="$work/t2" "$work/dist/SETUP.EXE" 2>"$work/err2"
status=$?
set -e
[ $status = 2 ] || fail "no machine: exit status $status"
grep -q "$work/none" "$work/err2" || fail "no machine: stderr says $(cat "$work/err2")"
echo "ok"
