#!/usr/bin/env bash
# A package's programs stay inside the machine, on nt4, win95 and nt351: a run entry, an
# uninstall run entry and a self-registering library each try to write a canary outside the
# machine, read a file in the host user's home and connect to a listener on 127.0.0.1; all
# three fail, while their writes into {app} succeed and are the machine's files, the
# registration still succeeds and the unregistration still runs at uninstall. Then, on nt4,
# the settings: off (nothing runs, the Windows errors are shown), trusted (everything is
# reached, with one warning on stderr and in the transcript) and a bubblewrap that is not on
# the PATH (the box names the setting).
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
dll=${ANZHUANG_ESCAPE_DLL:?}
work=$(mktemp -d)
# The canary's folder is none of the machine's parents (which the sandbox shows, empty, in its
# private /tmp), so that a write there fails instead of landing in that private /tmp.
outside=$(mktemp -d)
secret=$(mktemp -p "${HOME:?}" .anzhuang-sandbox-XXXXXX)
listener=""
trap '[ -z "$listener" ] || kill "$listener" 2>/dev/null; rm -f "$secret"; rm -rf "$outside"; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
unset WINSIM_HOST_PROGRAMS WINSIM_BWRAP
fail() { echo "FAIL ($case): $*" >&2; exit 1; }

# A listener on 127.0.0.1 that accepts for the whole test; its port.
python3 -c '
import socket, sys
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(16)
print(s.getsockname()[1], flush=True); sys.stdout.close()
while True: s.accept()[0].close()' >"$work/port" &
listener=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(cat "$work/port")
[ -n "$port" ] || { echo "FAIL: no listener" >&2; exit 1; }
canary="$outside/canary"
denied="write=denied read=denied connect=denied"
reached="write=ok read=ok connect=ok"

# The probe program: tries the three, writes what each gave into the file of its 4th argument
# (in its working folder, {app}).
cat >"$work/probe.sh" <<'PROBE'
#!/bin/bash
try() { if "$@" >/dev/null 2>&1; then echo ok; else echo denied; fi; }
w=$(try sh -c 'echo escaped > "$1"' - "$1")
r=$(try cat "$2")
c=$(try bash -c 'exec 3<>/dev/tcp/127.0.0.1/'"$3")
echo "write=$w read=$r connect=$c" > "$4"
PROBE
cp "$dll" "$work/escape.dll"
printf '%s\n%s\n%s\n' "$canary" "$secret" "$port" >"$work/escape.dll.escape"
args="$canary $secret $port"
cat >"$work/p.json" <<JSON
{
  "header": {"ProductName": "探针", "ProductTitle": "探针 1.0", "DefaultDir": "{pf}\\\\探针",
             "DefaultGroup": "探针", "Options": ["hoMakeUninstaller", "hoOwnAppDir"]},
  "files": [
    {"DestName": "{app}\\\\probe.exe", "source": "probe.sh"},
    {"DestName": "{app}\\\\escape.dll.escape", "source": "escape.dll.escape"},
    {"DestName": "{app}\\\\escape.dll", "source": "escape.dll", "Flags": ["fxSelfRegister"]}
  ],
  "run": [{"FileName": "{app}\\\\probe.exe", "Parameters": "$args run.txt", "WorkingDir": "{app}"}],
  "uninstallRun": [{"FileName": "{app}\\\\probe.exe", "Parameters": "$args uninstall.txt",
                    "WorkingDir": "{app}"}]
}
JSON
"$bin/mksetup" --dist "$work/p.json" "$work/p" >/dev/null
cat >"$work/script" <<'SCRIPT'
answer ignore 无法注册
click NextButton
click NextButton
click NextButton
click NextButton
click NextButton
SCRIPT

# install PROFILE [VAR=VALUE...]: a fresh machine $m, setup run on it with the settings given;
# $status, $app (the host folder), the transcript $work/t and stderr $work/err.
install() {
  local profile=$1
  shift
  m="$work/m-$profile-$case"
  "$bin/winsim" new "$m" --profile "$profile" >/dev/null
  rm -f "$canary"
  status=0
  env "$@" WINSIM_MACHINE="$m" SETUP_SCRIPT="$work/script" SETUP_TRANSCRIPT="$work/t" \
    SETUP_SCRIPT_TIMEOUT=20 "$work/p/SETUP.EXE" 2>"$work/err" || status=$?
  app="$m/drives/c/Program Files/探针"
}
boxes() { grep '"event":"messagebox"' "$work/t" || true; }

for profile in nt4 win95 nt351; do
  case="$profile, sandbox"
  install "$profile"
  [ $status = 0 ] || fail "exit status $status: $(cat "$work/err") $(cat "$work/t")"
  [ -z "$(boxes)" ] || fail "boxes: $(boxes)"
  [ "$(cat "$app/run.txt")" = "$denied" ] || fail "run entry: $(cat "$app/run.txt")"
  [ "$(cat "$app/escape.dll.DllRegisterServer")" = "$denied" ] ||
    fail "self-registration: $(cat "$app/escape.dll.DllRegisterServer")"
  # What the programs wrote into {app} is the machine's.
  "$bin/winsim" snapshot "$m" >"$work/snap"
  grep -q '探针\\run.txt ' "$work/snap" || fail "run.txt is not in the snapshot"
  "$bin/winsim" uninstall "$m" 'C:\Program Files\探针\unins000.dat' >"$work/out" 2>&1 ||
    fail "uninstall: $(cat "$work/out")"
  [ "$(cat "$app/uninstall.txt")" = "$denied" ] || fail "uninstall run entry: $(cat "$app/uninstall.txt")"
  [ "$(cat "$app/escape.dll.DllUnregisterServer")" = "$denied" ] || fail "no unregistration"
  [ ! -e "$app/escape.dll" ] || fail "the library stays after the uninstall"
  [ ! -e "$canary" ] || fail "the canary was written outside the machine"
done

case="nt4, off"
install nt4 WINSIM_HOST_PROGRAMS=off
[ $status = 0 ] || fail "exit status $status: $(cat "$work/err")"
boxes | grep -qF 'LoadLibrary 失败。代码 5' || fail "no registration box: $(boxes)"
boxes | grep -qF '错误 #5: 拒绝访问。' || fail "no cannot-run box: $(boxes)"
[ ! -e "$app/run.txt" ] && [ ! -e "$app/escape.dll.DllRegisterServer" ] || fail "something ran"

case="nt4, trusted"
install nt4 WINSIM_HOST_PROGRAMS=trusted
[ $status = 0 ] || fail "exit status $status: $(cat "$work/err")"
[ "$(cat "$app/run.txt")" = "$reached" ] || fail "run entry: $(cat "$app/run.txt")"
[ "$(cat "$app/escape.dll.DllRegisterServer")" = "$reached" ] || fail "self-registration"
[ -e "$canary" ] || fail "no canary"
[ "$(grep -c 'WINSIM_HOST_PROGRAMS=trusted' "$work/err")" = 1 ] || fail "stderr: $(cat "$work/err")"
[ "$(grep -c '"event":"warning"' "$work/t")" = 1 ] || fail "transcript: $(cat "$work/t")"

case="nt4, no bubblewrap"
install nt4 PATH=/nonexistent
[ $status = 0 ] || fail "exit status $status: $(cat "$work/err")"
boxes | grep -qF '找不到 bubblewrap' || fail "boxes: $(boxes)"
boxes | grep -qF 'WINSIM_HOST_PROGRAMS=trusted' || fail "boxes: $(boxes)"
grep -q 'bubblewrap.*WINSIM_HOST_PROGRAMS=trusted' "$work/err" || fail "stderr: $(cat "$work/err")"
[ ! -e "$app/run.txt" ] || fail "the run entry ran"
echo "ok"
