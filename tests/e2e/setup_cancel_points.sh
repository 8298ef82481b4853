#!/usr/bin/env bash
# cancel-at-check N at every check point of a small package: setup --count-checks tells how
# many there are, and the cancel at each of them leaves the machine exactly as it was.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cat >"$work/tiny.json" <<'JSON'
{"header": {"ProductName": "小工具", "ProductTitle": "小工具 1.0", "DefaultDir": "{pf}\\小工具",
            "DefaultGroup": "小工具", "MinVersion": "4.0,3.51",
            "Options": ["hoMakeUninstaller", "hoOwnAppDir"]},
 "dirs": [{"DirName": "{app}\\数据"}],
 "files": [{"DestName": "{app}\\甲.txt", "text": "甲"},
           {"DestName": "{app}\\数据\\乙.txt", "text": "乙"},
           {"text": "#!/bin/sh\n", "Flags": ["fxUninstallProgram"]}],
 "icons": [{"IconName": "{group}\\甲", "Target": "{app}\\甲.txt"}],
 "ini": [{"IniFile": "{app}\\小工具.ini", "Section": "设置", "Key": "版本", "Value": "1",
          "Flags": ["nxWriteValue", "nxRemoveSectionLater"]}],
 "registry": [{"RootKey": "HKLM", "SubKey": "Software\\小工具", "ValueName": "目录",
               "ValueType": "rdText", "ValueData": "{app}", "Flags": ["gxRemoveKeyLater"]}]}
JSON
"$bin/mksetup" --dist "$work/tiny.json" "$work/dist" >/dev/null

setup() {  # setup MACHINE [SCRIPT]: unattended, counting the check points
  env -u DISPLAY SETUP_SCRIPT="${2:-}" SETUP_TRANSCRIPT= WINSIM_MACHINE="$1" timeout 60 \
    "$work/dist/SETUP.EXE" --unattended --count-checks </dev/null 2>"$1.err"
}

"$bin/winsim" new "$work/m" >/dev/null
total=$(setup "$work/m" | sed -n 's/^check points passed: //p')
[ "${total:-0}" -gt 5 ] || fail "a whole install passes ${total:-no} check points"

"$bin/winsim" new "$work/fresh" >/dev/null
"$bin/winsim" snapshot "$work/fresh" >"$work/before.txt"
for n in $(seq 1 "$total"); do
  rm -rf "$work/p"
  cp -a "$work/fresh" "$work/p"
  printf 'cancel-at-check %s\n' "$n" >"$work/script"
  status=0
  passed=$(setup "$work/p" "$work/script" | sed -n 's/^check points passed: //p') || status=$?
  [ $status = 1 ] || fail "point $n: exit $status: $(cat "$work/p.err")"
  [ "$passed" = "$n" ] || fail "point $n: cancelled after $passed check points"
  [ "$(tail -n 1 "$work/p.err")" = "已取消" ] || fail "point $n: $(tail -n 1 "$work/p.err")"
  "$bin/winsim" snapshot "$work/p" | diff -u "$work/before.txt" - >"$work/diff" ||
    fail "point $n of $total: the rollback left: $(cat "$work/diff")"
done
echo "ok: $total check points"
