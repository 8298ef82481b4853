#!/usr/bin/env bash
# Interrupted installations leave the machine as it was. A package of a few thousand small
# files (with an uninstaller, a new INI file and a registry key):
# - SIGINT and SIGTERM while the directories are made, while the files are written and at the
#   disk prompt: a cancel (exit 1, one signal event), the snapshot equals the one before;
#   a stop signal in the wizard ends setup as leaving it does;
# - SIGKILL at random moments (the seed is printed; SEED=N repeats a run, KILLS=N sets the
#   count): winsim recover, or the next setup, takes everything back; the package then
#   installs and uninstalls cleanly;
# - two setups at once: one installs, the other shows that another setup runs and changes
#   nothing; winsim recover and uninstall refuse a machine while setup runs on it.
# Snapshots compare INI files by content (a rewritten INI file has a new time on Windows too),
# and no qz-*.tmp may stay anywhere.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen SETUP_SCRIPT_TIMEOUT=20

fail() { echo "FAIL: $*" >&2; exit 1; }

# The package: 660 folders made by directory entries, 2400 files of 100 to 400 bytes in 60 of them,
# spread over two disks so that the second disk can be missing.
python3 - "$work" <<'PY'
import json, os, random, sys
work = sys.argv[1]
rng = random.Random(22)
files = []
for i in range(2400):
    name = "d%02d/f%04d.txt" % (i % 60, i)
    os.makedirs(os.path.join(work, "src", os.path.dirname(name)), exist_ok=True)
    with open(os.path.join(work, "src", name), "wb") as f:
        f.write(bytes(rng.randrange(32, 127) for _ in range(rng.randrange(100, 400))))
    files.append({"DestName": "{app}\\" + name.replace("/", "\\"), "source": "src/" + name,
                  "FileTime": "2024-05-01 12:00:00"})
files.append({"bytes": "23 21 75 6e 69 6e 73", "Flags": ["fxUninstallProgram"]})
desc = {
    "header": {"ProductName": "中断测试", "ProductTitle": "中断测试 1.0",
               "DefaultDir": "{pf}\\中断测试", "Options": ["hoMakeUninstaller", "hoOwnAppDir"]},
    # 600 empty folders besides, so that the directory step lasts long enough to be hit.
    "dirs": [{"DirName": "{app}\\d%02d" % i} for i in range(60)] +
            [{"DirName": "{app}\\空\\e%03d" % i} for i in range(600)],
    "files": files,
    "ini": [{"IniFile": "{app}\\中断.ini", "Section": "设置", "Key": "k", "Value": "v",
             "Flags": ["nxWriteValue", "nxRemoveKeyLater"]}],
    "registry": [{"RootKey": "HKCU", "SubKey": "Software\\中断测试", "ValueName": "v",
                  "ValueType": "rdText", "ValueData": "1", "Flags": ["gxRemoveKeyLater"]}],
}
json.dump(desc, open(os.path.join(work, "pkg.json"), "w"), ensure_ascii=False)
desc["output"] = {"sliceSize": 200000, "layout": "disks"}
json.dump(desc, open(os.path.join(work, "disks.json"), "w"), ensure_ascii=False)
# For two setups at once a few files are enough: the winner holds the machine from its start.
desc["output"] = {}
desc["files"] = files[:200] + files[-1:]
json.dump(desc, open(os.path.join(work, "small.json"), "w"), ensure_ascii=False)
PY
"$bin/mksetup" --dist "$work/pkg.json" "$work/pkg" >/dev/null
"$bin/mksetup" --dist "$work/disks.json" "$work/disks" >/dev/null
"$bin/mksetup" --dist "$work/small.json" "$work/small" >/dev/null
[ -d "$work/disks/DISK2" ] || fail "the package has one disk only"
mv "$work/disks/DISK2" "$work/disk2-elsewhere"
setup_exe=$work/pkg/SETUP.EXE

"$bin/winsim" new "$work/fresh" >/dev/null
# snapshot MACHINE: the snapshot with the times of INI files left out.
snapshot() { "$bin/winsim" snapshot "$1" | sed -E 's/^(.*\.[Ii][Nn][Ii] [-DRHSA]+ [0-9]+) [^ ]+ /\1 /'; }
snapshot "$work/fresh" >"$work/before"
fresh_machine() { rm -rf "$1" && cp -a "$work/fresh" "$1"; }
same_as_before() {
  snapshot "$1" >"$work/after"
  diff -u "$work/before" "$work/after" >"$work/diff" || fail "$2: the machine changed: $(head -40 "$work/diff")"
  if find "$1/drives" -name 'qz-*.tmp' | grep -q .; then fail "$2: qz-*.tmp left"; fi
}

# welcome, folder, ready (installs), finished
printf 'click NextButton\nclick NextButton\nclick NextButton\nwait 安装完成\nclick NextButton\n' \
  >"$work/install.script"

# start_setup MACHINE SETUP.EXE SCRIPT TRANSCRIPT: setup in the background; its pid in $pid.
# A background job of a script starts with SIGINT ignored (and setup keeps an ignored signal
# ignored, as under nohup): env gives setup the default dispositions.
start_setup() {
  rm -f "$4"
  WINSIM_MACHINE="$1" SETUP_SCRIPT="$3" SETUP_TRANSCRIPT="$4" \
    env --default-signal=HUP,INT,TERM "$2" 2>>"$work/err" &
  pid=$!
}
# wait_for TRANSCRIPT TEXT: until the transcript holds the text (at most 20 s).
wait_for() {
  for _ in $(seq 400); do
    grep -qF "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "never shown: $2: $(cat "$1" 2>/dev/null)"
}

# wait_for_files FOLDER COUNT: until FOLDER holds at least COUNT files (at most 20 s).
wait_for_files() {
  local i
  for i in $(seq 2000); do
    [ "$(find "$1" -type f 2>/dev/null | wc -l)" -lt "$2" ] || return 0
    sleep 0.01
  done
  fail "no $2 files in $1 after 20 s"
}

# Stop signals at three moments of the installation, and in the wizard.
printf 'click NextButton\nclick NextButton\nclick NextButton\nwait 安装完成\n' >"$work/stop.script"
for signal in INT TERM; do
  for moment in directories files disk wizard; do
    fresh_machine "$work/m"
    exe=$setup_exe script=$work/stop.script
    case $moment in
      directories) mark='"text":"正在建立目录..."' ;;
      files) mark='"text":"正在释放文件..."' ;;
      disk) exe=$work/disks/DISK1/SETUP.EXE mark='"form":"TNewDiskForm"' ;;
      wizard) script=$work/wizard.script mark='"caption":"欢迎","visible":true'
        printf 'wait 选择目的路径\n' >"$script" ;;
    esac
    start_setup "$work/m" "$exe" "$script" "$work/t"
    wait_for "$work/t" "$mark"
    # In the file step: a signal once some of the files are there, well before the last.
    [ "$moment" != files ] || wait_for_files "$work/m/drives/c/Program Files/中断测试" 100
    if [ "$moment" = wizard ]; then
      # The machine is setup's while it runs: the winsim commands that change it wait their turn.
      for command in "recover $work/m" "uninstall $work/m --program x"; do
        set +e; "$bin/winsim" $command >"$work/out" 2>&1; status=$?; set -e
        [ $status = 1 ] && grep -q 'another installation program is running' "$work/out" \
          || fail "winsim $command while setup runs: status $status: $(cat "$work/out")"
      done
    fi
    kill -"$signal" "$pid"
    # A second one while rolling back is ignored (the process may have ended already).
    if [ "$moment" = files ]; then wait_for "$work/t" '"event":"signal"'; kill -"$signal" "$pid" 2>/dev/null || true; fi
    set +e; wait "$pid"; status=$?; set -e
    [ $status = 1 ] || fail "SIG$signal $moment: exit status $status: $(cat "$work/t")"
    [ "$(grep -c "\"event\":\"signal\",\"signal\":\"SIG$signal\"" "$work/t")" = 1 ] \
      || fail "SIG$signal $moment: not one signal event: $(cat "$work/t")"
    if grep -q '"kind":"mkStop"\|"caption":"退出安装"' "$work/t"; then
      fail "SIG$signal $moment: a box was shown: $(cat "$work/t")"
    fi
    same_as_before "$work/m" "SIG$signal $moment"
  done
done

# SIGKILL at random moments of the installation, from its first status text to the finished
# page (that span measured first). A kill before the installation begins has nothing to
# take back; one after it leaves the product installed.
first_status='"event":"status"'
fresh_machine "$work/m"
start_setup "$work/m" "$setup_exe" "$work/install.script" "$work/t"
wait_for "$work/t" "$first_status"
started=$(date +%s%N)
wait_for "$work/t" '"caption":"安装完成","visible":true'
span_ms=$((($(date +%s%N) - started) / 1000000 + 1))
wait "$pid" || fail "the package does not install: $(cat "$work/t")"
seed=${SEED:-$RANDOM}
kills=${KILLS:-30}
echo "SIGKILL: $kills kills within ${span_ms} ms, seed $seed"
RANDOM=$seed
recovered=0 pending=0
for i in $(seq "$kills"); do
  fresh_machine "$work/m"
  delay_ms=$((RANDOM % span_ms))
  start_setup "$work/m" "$setup_exe" "$work/install.script" "$work/t"
  wait_for "$work/t" "$first_status"
  sleep "$((delay_ms / 1000)).$(printf %03d $((delay_ms % 1000)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  was_pending=no
  if "$bin/winsim" programs "$work/m" | grep -q '^interrupted installation pending: 中断测试 '; then
    pending=$((pending + 1)) was_pending=yes
    [ $pending -gt 1 ] || "$bin/winsim" snapshot "$work/m" | grep -q '^interrupted installation pending: 中断测试$' \
      || fail "kill $i after $delay_ms ms: winsim snapshot does not say it"
  fi
  if [ $((i % 2)) = 1 ]; then
    "$bin/winsim" recover "$work/m" >"$work/out" || fail "kill $i after $delay_ms ms: recover: $(cat "$work/out")"
  else
    # The next setup rolls it back first (after its box), then starts as usual: left at once.
    printf 'answer ok 安装程序发现\nanswer yes 退出安装\nwait 欢迎\nkey Escape\n' >"$work/leave.script"
    start_setup "$work/m" "$setup_exe" "$work/leave.script" "$work/t2"
    set +e; wait "$pid"; status=$?; set -e
    [ $status = 1 ] || fail "kill $i after $delay_ms ms: the next setup: exit status $status: $(cat "$work/t2")"
    if grep -qF '"kind":"mkStop"' "$work/t2"; then fail "kill $i: the next setup failed: $(cat "$work/t2")"; fi
    [ $was_pending = no ] || grep -q '"kind":"mkInfo",.*"text":"安装程序发现上一次安装“中断测试”没有完成' "$work/t2" \
      || fail "kill $i: the next setup did not say what it found: $(cat "$work/t2")"
  fi
  # A kill after the end of a completed installation leaves it installed, not pending.
  if "$bin/winsim" programs "$work/m" | grep -q '_qz1$'; then
    [ -f "$work/m/drives/c/Program Files/中断测试/unins000.dat" ] || fail "kill $i: a listing without its log"
    continue
  fi
  same_as_before "$work/m" "kill $i after $delay_ms ms"
  recovered=$((recovered + 1))
  rm -rf "$work/recovered" && mv "$work/m" "$work/recovered"
done
echo "SIGKILL: $kills kills, $pending left an interrupted installation, $recovered machines equal to the one before"
[ "$pending" -gt 0 ] || fail "no kill came during the installation"

# After recovery the package installs and uninstalls cleanly.
start_setup "$work/recovered" "$setup_exe" "$work/install.script" "$work/t"
wait "$pid" || fail "install after recovery: $(cat "$work/t")"
"$bin/winsim" uninstall "$work/recovered" --program '中断测试 1.0_qz1' >"$work/out" 2>&1 \
  || fail "uninstall after recovery: $(cat "$work/out")"
[ -z "$("$bin/winsim" programs "$work/recovered")" ] || fail "a listing stayed after the uninstall"

# Two setups at once: exactly one installs; the other shows the box and changes nothing.
for i in $(seq 10); do
  fresh_machine "$work/m"
  start_setup "$work/m" "$work/small/SETUP.EXE" "$work/install.script" "$work/ta"; a=$pid
  start_setup "$work/m" "$work/small/SETUP.EXE" "$work/install.script" "$work/tb"; b=$pid
  set +e; wait "$a"; sa=$?; wait "$b"; sb=$?; set -e
  [ "$((sa + sb))" = 1 ] || fail "two setups, run $i: exit statuses $sa and $sb"
  loser=$work/ta; [ $sa = 1 ] || loser=$work/tb
  grep -q '"kind":"mkStop",.*"text":"另一个安装程序正在运行。请等它结束后再运行安装程序。"' "$loser" \
    || fail "two setups, run $i: the loser's box: $(cat "$loser")"
  if grep -q '"event":"status"' "$loser"; then fail "two setups, run $i: the loser installed"; fi
  [ "$("$bin/winsim" programs "$work/m" | grep -c '_qz')" = 1 ] \
    || fail "two setups, run $i: listings: $("$bin/winsim" programs "$work/m")"
done
echo "ok"
