#!/usr/bin/env bash
# Under a real window manager (openbox in Xvfb) the wizard and the progress window are owned
# by the background window: transient for it, no task-bar entry of their own, above it after a
# click on the background and under the background's message boxes, minimised and restored
# with it (also when minimised on their own). Driven by real keys and clicks (xdotool);
# skipped where Xvfb, openbox or the X tools are missing. KEEP=1 keeps the screenshots.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
for tool in Xvfb openbox xdotool wmctrl xprop xwininfo import; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$work/xdg"
mkdir -m 700 "$XDG_RUNTIME_DIR"

fail() { echo "FAIL: $*" >&2; exit 1; }
# until SECONDS COMMAND...: retries the command every 0.1 s.
until_ok() {
  local tries=$(($1 * 10))
  shift
  for ((; tries > 0; tries--)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

exec 3<> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
until_ok 10 test -s "$work/displayfd" || { echo "SKIP: Xvfb does not start"; exit 77; }
export DISPLAY=":$(head -1 "$work/displayfd")"
# openbox runs its start-up command once it manages windows (on a loaded machine it can take
# a while to read its configuration and fonts).
openbox --sm-disable --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
pids+=($!)
until_ok 60 test -e "$work/wm-ready" || fail "openbox does not start: $(cat "$work/openbox.log")"

# A package with one file that asks before it replaces C:\WINNT\WM.TXT, which exists.
cd "$work"
cat >d.json <<'JSON'
{"header": {"ProductName": "窗口", "ProductTitle": "窗口测试", "Options": []},
 "files": [{"DestName": "{win}\\WM.TXT", "text": "new", "Flags": ["fxAskBeforeReplace"]}]}
JSON
"$bin/mksetup" --dist d.json dist >/dev/null
"$bin/winsim" new m >/dev/null
printf 'old' >m/drives/c/WINNT/WM.TXT
WINSIM_MACHINE="$work/m" SETUP_TRANSCRIPT="$work/t" dist/SETUP.EXE >"$work/setup.log" 2>&1 &
setup=$!
pids+=($setup)

window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
shown() { [ -n "$(window "$1")" ]; }
gone() { [ -z "$(window "$1")" ]; }
until_ok 60 shown '安装 - 窗口' || fail "no background window: $(cat setup.log) $(cat t 2>/dev/null) $(wmctrl -l 2>&1) $(xwininfo -root -children 2>&1)"
background=$(window '安装 - 窗口')
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'; }
# above LOWER UPPER: UPPER is stacked above LOWER.
above() {
  local order i lower=-1 upper=-1
  read -ra order <<<"$(stacking)"
  for i in "${!order[@]}"; do
    (( order[i] == $1 )) && lower=$i
    (( order[i] == $2 )) && upper=$i
  done
  (( lower >= 0 && upper > lower ))
}
# press WINDOW KEY: activates the window and presses the key on the keyboard.
press() { xdotool windowactivate --sync "$1" && xdotool key "$2"; }
viewable() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
shot() { import -window root "$work/$1.png"; }
# owned NAME WINDOW: transient for the background window, no task-bar entry.
owned() {
  xprop -id "$2" WM_TRANSIENT_FOR | grep -qi "# $(printf '0x%x' "$background")\$" \
    || fail "$1 is not transient for the background window: $(xprop -id "$2" WM_TRANSIENT_FOR)"
  xprop -id "$2" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR \
    || fail "$1 has a task-bar entry: $(xprop -id "$2" _NET_WM_STATE)"
}
# stays_on_top NAME WINDOW: a click on the background leaves the window above it.
stays_on_top() {
  xdotool mousemove 10 740 click 1
  sleep 0.5
  above "$background" "$2" || fail "$1 went behind the background: $(stacking)"
}
# minimise_and_restore NAME WINDOW WHICH: minimising WHICH hides the window, restoring the
# background brings it back above the background.
minimise_and_restore() {
  xdotool windowminimize "$3"
  until_ok 5 sh -c "! xwininfo -id $2 | grep -q IsViewable" || fail "$1 stayed visible"
  until_ok 5 sh -c "xprop -id $background WM_STATE | grep -q Iconic" || fail "the background stayed"
  wmctrl -i -a "$(printf '0x%x' "$background")"
  until_ok 5 viewable "$2" || fail "$1 did not come back"
  until_ok 5 above "$background" "$2" || fail "$1 came back behind the background: $(stacking)"
}

until_ok 20 shown 欢迎 || fail "no wizard: $(cat t)"
wizard=$(window 欢迎)
owned wizard "$wizard"
stays_on_top wizard "$wizard"
shot wizard
minimise_and_restore wizard "$wizard" "$background"
minimise_and_restore "wizard minimised on its own" "$wizard" "$wizard"

# The leave question, owned by the background window, does not hide the wizard.
press "$wizard" Escape
until_ok 10 shown 退出安装 || fail "no leave question"
question=$(window 退出安装)
stays_on_top "wizard under the leave question" "$wizard"
above "$wizard" "$question" || fail "the leave question is behind the wizard: $(stacking)"
shot leave_question
press "$question" alt+n
until_ok 10 gone 退出安装 || fail "the leave question stays"

# Through the pages to the installation: the question about the existing file stands over
# the progress window, which stays above the background.
for _ in 1 2 3 4 5; do
  shown 安装 && break
  xdotool key Return
  sleep 0.7
done
until_ok 20 shown 安装 || fail "no progress window: $(cat t)"
progress=$(window 安装)
owned "progress window" "$progress"
until_ok 20 shown Confirm \
  || fail "no question about the existing file: $(cat t)"
stays_on_top "progress window under the question" "$progress"
shot file_exists_question
# Minimised and restored during the installation: the progress window and the question come
# back, the wizard (hidden until the last pages) does not.
minimise_and_restore "progress window" "$progress" "$background"
until_ok 5 shown Confirm || fail "the question did not come back"
! viewable "$wizard" || fail "the wizard came back during the installation"
press "$(window Confirm)" alt+y
until_ok 20 shown 安装完成 || fail "no finished page: $(cat t)"
finished=$(window 安装完成)
owned "finished page" "$finished"
press "$finished" Return
ended() { ! ps -o stat= -p "$setup" | grep -qv Z; }  # gone, or a zombie waiting for us
until_ok 20 ended || fail "setup does not end"
wait "$setup" || fail "setup ended with $?: $(cat setup.log)"
[ "$(cat m/drives/c/WINNT/WM.TXT | tr -d '\r\n')" = new ] || fail "the file was not replaced"
echo "ok"
