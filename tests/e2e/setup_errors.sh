#!/usr/bin/env bash
# setup's errors, one row each: the exit code (2 misuse, 1 not installed), the words that name
# the thing and say what to do, and nothing made or changed; then the cases whose proof is in
# the transcript (a relative /SL file, a FIFO named SETUP.0, a bad script) and the notice of
# a box left waiting offscreen.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
src=${ANZHUANG_SOURCE_DIR:?}
. "$src/tests/e2e/cases.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_DATA_HOME="$work/data"

"$bin/mksetup" --dist "$src/examples/demo/demo.json" "$work/dist" >/dev/null
"$bin/winsim" new "$work/m" >/dev/null
export WINSIM_MACHINE="$work/m"
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u WINSIM_MACHINE)

# A script with two bad lines between good ones.
printf 'clik NextButton\nwait 欢迎\nanswer maybe\n' >"$work/bad.script"
# Leaves the wizard at once: what a run that got as far as the wizard ends with.
printf 'answer yes 退出安装\nwait 欢迎\nkey Escape\n' >"$work/leave.script"

#        name             code words                                          watch        command
run_case no-display       2 "no display|QT_QPA_PLATFORM=offscreen|SETUP_SCRIPT" "$work/data" "${nodisplay[@]}" "$bin/setup"
run_case no-display-arg   2 "no display"                                     "$work/data" "${nodisplay[@]}" "$bin/setup" --bogus
run_case no-machine       2 "$work/none"                                     "$work"      env WINSIM_MACHINE="$work/none" "$bin/setup"
run_case bad-script       2 "SETUP_SCRIPT line 1: unknown command 'clik'|SETUP_SCRIPT line 3: unknown button 'maybe'" "$work/m" \
  env SETUP_SCRIPT="$work/bad.script" SETUP_TRANSCRIPT="$work/bad.t" "$work/dist/SETUP.EXE"
# The transcript of the bad script: one error event per bad line, then the exit event.
[ "$(grep -c '"event":"error"' "$work/bad.t")" = 2 ] || fail "bad-script: $(cat "$work/bad.t")"
[ "$(tail -n 1 "$work/bad.t")" = '{"event":"exit","code":2,"reason":"misuse"}' ] || fail "bad-script: $(cat "$work/bad.t")"

# /SL with a file named relative to the current folder, as mksetup --single-file says to type
# it: the wizard comes up (the setup data was read), and leaving it exits 1.
"$bin/mksetup" --single-file "$src/examples/demo/demo.json" "$work/single" >"$work/single.out"
sl=$(sed -n 's/^start it with: setup //p' "$work/single.out")
[ -n "$sl" ] || fail "mksetup --single-file printed no command: $(cat "$work/single.out")"
cd "$work/single"
# shellcheck disable=SC2086
run_case sl-relative      1 ""                                               "$work/m" \
  env SETUP_SCRIPT="$work/leave.script" SETUP_TRANSCRIPT="$work/sl.t" "$bin/setup" $sl
grep -q '"event":"page","page":"pgWelcome"' "$work/sl.t" || fail "sl-relative: $(cat "$work/sl.t")"
# A missing file is named in the message.
run_case sl-missing       1 ""                                               "$work/m" \
  env SETUP_SCRIPT="$work/leave.script" SETUP_TRANSCRIPT="$work/missing.t" "$bin/setup" /SL nothere.bin 0 0
grep -q '"event":"messagebox".*nothere.bin.*系统找不到指定的文件' "$work/missing.t" \
  || fail "sl-missing: $(cat "$work/missing.t")"
cd "$work"

# A FIFO named SETUP.0 is refused at once, named in the message, never waited on.
mkdir "$work/fifo"
mkfifo "$work/fifo/SETUP.0"
ln -s "$bin/setup" "$work/fifo/SETUP.EXE"
run_case fifo             1 ""                                               "$work/m" \
  env SETUP_SCRIPT="$work/leave.script" SETUP_TRANSCRIPT="$work/fifo.t" "$work/fifo/SETUP.EXE"
grep -q '"event":"messagebox".*SETUP.0.*拒绝访问' "$work/fifo.t" || fail "fifo: $(cat "$work/fifo.t")"

# Offscreen without a script, a box waits for a click no one can give: one line on stderr
# says so. The box (no SETUP.0 beside SETUP.EXE) is never answered, so setup is stopped here.
mkdir "$work/empty"
ln -s "$bin/setup" "$work/empty/SETUP.EXE"
"$work/empty/SETUP.EXE" 2>"$work/wait.err" &
pid=$!
for _ in $(seq 60); do
  grep -q "offscreen" "$work/wait.err" && break
  sleep 1
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
grep -q 'is waiting for an answer on the offscreen platform.*SETUP_SCRIPT' "$work/wait.err" \
  || fail "no notice of the waiting box: $(cat "$work/wait.err")"
[ "$(grep -c offscreen "$work/wait.err")" = 1 ] || fail "the notice came more than once"
echo "ok"
