#!/usr/bin/env bash
# winsim verify: a package that leaves nothing is clean (exit 0, a table per profile, JSON for
# CI); one that leaves a registry value without an uninstall flag and a file its run entry
# wrote is not (exit 1), each leftover traced to the entry that made it; the demo's uninstall
# is clean, its uninstaller's own files and what its flags keep marked as allowed.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
src=${ANZHUANG_SOURCE_DIR:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export WINSIM_HOST_PROGRAMS=trusted  # the run entry is a shell script of the package

package() {  # package NAME EXTRA-JSON: a small package with extra entries
  cat >"$work/$1.json" <<JSON
{"header": {"ProductName": "小工具", "ProductTitle": "小工具 1.0", "DefaultDir": "{pf}\\\\小工具",
            "DefaultGroup": "小工具", "MinVersion": "4.0,3.51",
            "Options": ["hoMakeUninstaller", "hoOwnAppDir"]},
 "files": [{"DestName": "{app}\\\\甲.txt", "text": "甲"},
           {"DestName": "{app}\\\\写.sh", "text": "#!/bin/sh\\necho x > made.txt\\n"},
           {"text": "#!/bin/sh\\n", "Flags": ["fxUninstallProgram"]}],
 "registry": [{"RootKey": "HKLM", "SubKey": "Software\\\\小工具", "ValueName": "目录",
               "ValueType": "rdText", "ValueData": "{app}", "Flags": ["gxRemoveKeyLater"]}$2]
}
JSON
}
package clean ""
package leaves ', {"RootKey": "HKCU", "SubKey": "Software\\留下", "ValueName": "值", "ValueType": "rdText", "ValueData": "1"}],
 "run": [{"FileName": "{app}\\写.sh", "WorkingDir": "{app}"}'

status=0
"$bin/winsim" verify "$work/clean.json" --profile nt4,win95 >"$work/clean.out" 2>&1 || status=$?
[ $status = 0 ] || fail "clean package: exit $status: $(cat "$work/clean.out")"
grep -qE '^nt4 +yes +[0-9]+ +0 +([0-9]+) / \1 *$' "$work/clean.out" || fail "no nt4 row: $(cat "$work/clean.out")"
grep -qE '^win95 +yes' "$work/clean.out" || fail "no win95 row: $(cat "$work/clean.out")"
grep -qF 'allowed  C:\Program Files\小工具\unins000.exe' "$work/clean.out" \
  || fail "the uninstaller is not marked as its own file: $(cat "$work/clean.out")"

"$bin/winsim" verify "$work/clean.json" --profile nt351 --points 2 --json >"$work/clean.jsonl"
python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))
p = r["profiles"][0]
assert r["clean"] and p["profile"] == "nt351" and len(p["rollback"]["tried"]) == 2, r
assert p["uninstall"].startswith("log "), p["uninstall"]  # no listing on NT 3.51
files = [c["path"] for c in p["changeList"] if c["what"] == "file"]
assert files[:2] == ["C:\\Program Files\\小工具\\甲.txt", "C:\\Program Files\\小工具\\写.sh"], files
' "$work/clean.jsonl" || fail "--json: $(cat "$work/clean.jsonl")"

# The upgrade: the same package over itself; without hoReplaceUninstallEntry its listing is
# added beside the old one, and the two uninstalls leave nothing.
"$bin/winsim" verify "$work/clean.json" --over "$work/clean.json" --profile nt4 --points 1 --json \
  >"$work/over.json" || fail "--over: $(cat "$work/over.json")"
grep -qF '"upgrade": "installs over the old package; its listing is added beside the old one"' "$work/over.json" \
  || fail "--over: $(cat "$work/over.json")"

status=0
"$bin/winsim" verify "$work/leaves.json" --profile nt4 --points 1 >"$work/leaves.out" 2>&1 || status=$?
[ $status = 1 ] || fail "leftovers: exit $status: $(cat "$work/leaves.out")"
grep -qF '<- registry #1: SubKey="Software\留下"  ValueName="值"' "$work/leaves.out" \
  || fail "the value is not traced to its entry: $(cat "$work/leaves.out")"
grep -A1 -F 'C:\Program Files\小工具\made.txt' "$work/leaves.out" | grep -qF 'run #0: FileName="{app}\写.sh"' \
  || fail "the file is not traced to the run entry: $(cat "$work/leaves.out")"

# The demo, straight from its description: clean.
status=0
"$bin/winsim" verify "$src/examples/demo" --profile nt4 --points 3 >"$work/demo.out" 2>&1 || status=$?
[ $status = 0 ] || fail "demo: exit $status: $(cat "$work/demo.out")"
grep -qE '^nt4 +yes +[0-9]+ +0 +3 / 3 *$' "$work/demo.out" || fail "demo: $(cat "$work/demo.out")"
grep -qF '(kept at uninstall (fxKeepAtUninstall))' "$work/demo.out" || fail "demo: $(cat "$work/demo.out")"
echo "ok"
