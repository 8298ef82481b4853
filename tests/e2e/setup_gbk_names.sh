#!/usr/bin/env bash
# Chinese names whose second byte has the code of "\" (淺 9C 5C, 乗 81 5C) or of "{" (藍 CB 7B)
# work everywhere: setup started as C:\淺\SETUP.EXE finds its SETUP.0 there, installs into
# {pf}\淺藍 with a folder 淺色 and makes an icon in the group 淺组, on nt4 and on win95. The
# snapshot names every file, folder, link and registry value in full, and uninstalling puts
# the machine back as it was.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
work=${WORK:-$(mktemp -d)}
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/xdg"
mkdir -m 700 "$work/xdg"

fail() { echo "FAIL: $*" >&2; exit 1; }

cd "$work"
cat >d.json <<'JSON'
{"header": {"ProductName": "淺藍", "DefaultDir": "{pf}\\淺藍", "DefaultGroup": "淺组",
            "UninstallIconTitle": "卸载淺藍", "MinVersion": "4.0,4.0",
            "Options": ["hoMakeUninstaller", "hoOwnAppDir"]},
 "dirs": [{"DirName": "{app}\\淺色"}],
 "files": [{"DestName": "{app}\\淺色\\f.txt", "text": "淺色"},
           {"DestName": "{app}\\乗", "text": "乗"},
           {"source": "unins.exe", "Flags": ["fxUninstallProgram"]}],
 "icons": [{"IconName": "{group}\\淺", "Target": "{app}\\乗", "WorkingDir": "{app}\\淺色"},
           {"IconName": "{group}\\淺\\i", "Target": "{app}\\淺色\\f.txt"}],
 "registry": [{"RootKey": "HKCU", "SubKey": "Software\\淺藍", "ValueName": "目录",
               "ValueType": "rdText", "ValueData": "{app}\\淺色",
               "Flags": ["gxRemoveKeyLater"]}]}
JSON
printf 'MZ' >unins.exe
"$bin/mksetup" --dist d.json dist >/dev/null

for profile in nt4 win95; do
  m="$work/$profile"
  "$bin/winsim" new "$m" --profile "$profile" >/dev/null
  "$bin/winsim" snapshot "$m" >"$work/before.$profile"
  mkdir "$m/drives/c/淺"
  cp -a dist/. "$m/drives/c/淺/"
  # welcome, folder, group, ready, finished
  printf 'click NextButton\n%.0s' 1 2 3 4 5 >script
  set +e
  WINSIM_MACHINE="$m" SETUP_SCRIPT="$work/script" SETUP_TRANSCRIPT="$work/t.$profile" \
    SETUP_SCRIPT_TIMEOUT=20 "$m/drives/c/淺/SETUP.EXE" 2>err
  status=$?
  set -e
  [ $status = 0 ] || fail "$profile: exit status $status: $(cat err) $(cat "t.$profile")"
  ! grep -q '"event":"messagebox"' "t.$profile" || fail "$profile: a message box: $(cat "t.$profile")"
  app="$m/drives/c/Program Files/淺藍"
  [ "$(cat "$app/淺色/f.txt" | iconv -f CP936 -t UTF-8)" = 淺色 ] || fail "$profile: no 淺色\\f.txt"
  [ -f "$app/乗" ] || fail "$profile: no 乗"
  snapshot=$("$bin/winsim" snapshot "$m")
  for name in 'Program Files\淺藍\淺色\f.txt' 'Program Files\淺藍\乗' '\淺组\淺.lnk' '\淺组\淺\i.lnk' \
    'Software\淺藍' 'Program Files\淺藍\淺色'; do
    grep -qF "$name" <<<"$snapshot" || fail "$profile: the snapshot lacks $name: $snapshot"
  done
  find "$m/drives" -path '*/淺组/淺.lnk' | grep -q . || fail "$profile: no link in the group"

  # Uninstalling with the log setup wrote takes everything back.
  "$bin/winsim" uninstall "$m" 'C:\Program Files\淺藍\unins000.dat' >/dev/null 2>err \
    || fail "$profile: uninstall: $(cat err)"
  rm -rf "$m/drives/c/淺"
  # What is left is the uninstaller's own business: its program and its log.
  [ "$(ls "$app" | sort | tr '\n' ' ')" = "unins000.dat unins000.exe " ] \
    || fail "$profile: left in the folder: $(ls "$app")"
  rm -r "$app"
  "$bin/winsim" snapshot "$m" >"$work/after.$profile"
  diff "$work/before.$profile" "$work/after.$profile" >&2 || fail "$profile: left behind"
done
echo "ok"
