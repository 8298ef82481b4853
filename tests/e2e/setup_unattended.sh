#!/usr/bin/env bash
# setup --unattended without a script or a display: the demo package with and without
# --accept-license, a package whose next disk is missing, a cancel, and a misused script; the
# lines on stderr, the exit codes and the exit event's reason; and --log: the change log of the
# demo install compared field by field with the uninstall log it saved.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
src=${ANZHUANG_SOURCE_DIR:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export WINSIM_HOST_PROGRAMS=trusted  # the demo's run entries are shell scripts of its own

"$bin/mksetup" --dist "$src/examples/demo/demo.json" "$work/demo" >/dev/null
"$bin/mksetup" --disks --dist "$src/examples/multidisk/multidisk.json" "$work/md" >/dev/null
rm -r "$work/md/DISK2"  # the second disk is not there
printf 'cancel-at-check 3\n' >"$work/cancel.script"
printf 'frobnicate\n' >"$work/bad.script"

# run NAME CODE REASON LAST-LINE DIST [ENV=VALUE...] -- [SETUP ARGS...]: a fresh machine (the
# machine as it is for a NAME starting with "again"), setup
# unattended with the environment and the arguments; checks the exit code, the exit event's
# reason and setup's last line on stderr ("-": not checked).
run() {
  local name=$1 code=$2 reason=$3 last=$4 dist=$5
  shift 5
  local envs=()
  while [ "$1" != -- ]; do envs+=("$1"); shift; done
  shift
  if [ "${name#again}" = "$name" ]; then
    rm -rf "$work/m"
    "$bin/winsim" new "$work/m" >/dev/null
  fi
  "$bin/winsim" snapshot "$work/m" >"$work/before.txt"
  local status=0
  env -u DISPLAY -u QT_QPA_PLATFORM -u SETUP_SCRIPT -u SETUP_TRANSCRIPT -u XDG_RUNTIME_DIR WINSIM_MACHINE="$work/m" \
    "${envs[@]}" timeout 60 "$dist/SETUP.EXE" --log "$work/$name.jsonl" "$@" \
    </dev/null >"$work/$name.out" 2>"$work/$name.err" || status=$?
  [ $status = "$code" ] || fail "$name: exit $status, not $code: $(cat "$work/$name.err")"
  grep -qF "\"event\":\"exit\",\"code\":$code,\"reason\":\"$reason\"" "$work/$name.jsonl" \
    || fail "$name: no exit event with reason $reason: $(tail -1 "$work/$name.jsonl")"
  [ "$last" = - ] || [ "$(tail -n 1 "$work/$name.err")" = "$last" ] || fail "$name: last line: $(tail -n 1 "$work/$name.err")"
  ! grep -qE 'QStandardPaths|plugin does not support|^qt\.' "$work/$name.err" \
    || fail "$name: Qt's messages reach the terminal: $(cat "$work/$name.err")"
  if [ "$code" != 0 ]; then
    "$bin/winsim" snapshot "$work/m" | diff -u "$work/before.txt" - >"$work/$name.diff" || true
  fi
}

#   name        code reason     last line on stderr                                     dist
run accepted    0 completed   "安装完成"                                               "$work/demo" -- --unattended --accept-license
cp "$work/m/drives/c/Program Files/星光记事本/unins000.dat" "$work/demo.dat"
! "$bin/winsim" log "$work/m" | grep '^open ' || fail "accepted: the readme was opened"
run again       0 completed   "安装完成"                                               "$work/demo" -- --unattended --accept-license
run dir-group   0 completed   "安装完成"                                               "$work/demo" -- --unattended --accept-license '/DIR=C:\星光' '/GROUP=星组'
[ -f "$work/m/drives/c/星光/xgjsb.exe" ] && [ -d "$work/m/drives/c/WINNT/Profiles/All Users/「开始」菜单/程序/星组" ] \
  || fail "dir-group: /DIR= and /GROUP= are not the defaults: $(ls -R "$work/m/drives/c" | head -30)"
run refused     1 failed      "the license was not accepted: an unattended setup accepts it only with --accept-license" \
                                                                                        "$work/demo" -- --unattended
[ ! -s "$work/refused.diff" ] || fail "refused: the machine changed: $(cat "$work/refused.diff")"
run by-env      0 completed   "安装完成"                                               "$work/demo" SETUP_UNATTENDED=1 -- --accept-license
run cancelled   1 cancelled   "已取消"                                                 "$work/demo" SETUP_SCRIPT="$work/cancel.script" -- --unattended --accept-license
run misuse      2 misuse      "setup: SETUP_SCRIPT line 1: unknown command 'frobnicate'" "$work/demo" SETUP_SCRIPT="$work/bad.script" -- --unattended
run stuck       1 failed      -                                                        "$work/demo" -- --unattended --accept-license '/DIR=C:\a|b'
tail -n 1 "$work/stuck.err" | grep -qF 'the wizard stays on the page pgSelectFolder with its defaults: 目录名不能包括' \
  || fail "stuck: $(cat "$work/stuck.err")"
run no-disk     1 failed      -                                                        "$work/md/DISK1" -- --unattended --accept-license
tail -n 1 "$work/no-disk.err" | grep -qE "^the disk with SETUP\.2 is needed; it was looked for in .+ \(.+\)$" \
  || fail "no-disk: the slice and the folder are not named: $(cat "$work/no-disk.err")"

# One line per status text, the progress as plain lines (stderr is no terminal), each box.
for line in "正在建立目录..." "正在释放文件..." "正在保存卸载信息..." "progress 0%" "progress 100%"; do
  grep -qxF -- "$line" "$work/accepted.err" || fail "accepted: no line \"$line\" in: $(cat "$work/accepted.err")"
done
# Installing again asks whether to use the existing folder: the box and its default answer.
grep -qE '^\[.+\] .+ -> (yes|no|ok)$' "$work/again.err" || fail "again: no box printed: $(cat "$work/again.err")"
# Without XDG_RUNTIME_DIR Qt warns about it: into the transcript, not onto the terminal.
grep -qF '"event":"qt","type":"warning","text":"QStandardPaths: XDG_RUNTIME_DIR not set' "$work/accepted.jsonl" \
  || fail "Qt's messages are not in the transcript"
[ ! -s "$work/cancelled.diff" ] || fail "cancelled: not rolled back: $(cat "$work/cancelled.diff")"
grep -qF '"event":"undo"' "$work/cancelled.jsonl" || fail "cancelled: no undo events"

# On a terminal the progress is one bar, redrawn in place.
if command -v script >/dev/null; then
  rm -rf "$work/m" && "$bin/winsim" new "$work/m" >/dev/null
  WINSIM_MACHINE="$work/m" script -qec "env -u DISPLAY '$work/demo/SETUP.EXE' --unattended --accept-license" \
    /dev/null </dev/null >"$work/terminal.out"
  grep -qF $'\r[##############################] 100%' "$work/terminal.out" \
    || fail "no progress bar on a terminal: $(cat -A "$work/terminal.out" | head -20)"
  ! grep -q '^progress ' "$work/terminal.out" || fail "plain progress lines on a terminal"
fi

# The change log holds the uninstall log's records, in order, field by field.
python3 - "$work/accepted.jsonl" "$work/demo.dat" <<'PY'
import json, struct, sys
kinds = ["ukRunProgram", "ukRemovePath", "ukRemoveFile", "ukRemoveProgmanEntry", "ukRemoveIniKey",
         "ukRemoveIniSection", "ukRemoveRegKey", "ukEmptyRegValue", "ukRemoveRegKeyIfEmpty",
         "ukRemoveRegValue", "ukReleaseSharedFile", "ukRemoveIniFileIfEmpty"]
roots = {0x80000000: "HKCR", 0x80000001: "HKCU", 0x80000002: "HKLM", 0x80000003: "HKU"}
data = open(sys.argv[2], "rb").read()
count = struct.unpack_from("<I", data, 8)[0]
records, at = [], 340
for _ in range(count):
    param, kind, length = struct.unpack_from("<IBH", data, at + 8)
    strings = data[at + 15:at + 15 + length].split(b"\0")[:-1]
    records.append((param, kind, [s.decode("gbk") for s in strings]))
    at += 15 + length
events = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
changes = [e for e in events if e["event"] == "change" and "record" in e]
# A record stands for one change, and for more when its flags add a count, a font or a
# registration: the first event of each record is the record itself.
firsts = {}
for e in changes:
    firsts.setdefault(e["record"], e)
def fail(message):
    sys.exit("FAIL: change log: " + message)
if sorted(firsts) != list(range(count)):
    fail("records %s, the uninstall log has %d" % (sorted(firsts), count))
for n, (param, kind, strings) in enumerate(records):
    e = firsts[n]
    got = (e["kind"], e["path"])
    want = (kinds[kind], strings[0] if strings else "")
    if got != want:
        fail("record %d: %s, the log has %s" % (n, got, want))
    if kind in (6, 7, 8, 9) and e["root"] != roots[param]:
        fail("record %d: root %s, the log has %s" % (n, e["root"], roots[param]))
    named = {4: ["section", "key"], 5: ["section"], 7: ["name"], 9: ["name"], 0: ["parameters", "dir"]}
    for i, field in enumerate(named.get(kind, [])):
        if e[field] != strings[i + 1]:
            fail("record %d: %s %r, the log has %r" % (n, field, e[field], strings[i + 1]))
if [e["record"] for e in changes] != sorted(e["record"] for e in changes):
    fail("not in the order of the log")
PY
echo "ok"
