#!/usr/bin/env bash
# What setup leaves behind, on nt4 and win95.
# 1. Abort after a shared file in use was left for the restart (the next file's data is
#    damaged, and Abort is the answer): the machine is exactly as it
#    was (no qz-XXXXX.tmp, no pending rename, no count for the file that nobody counted), and
#    the application folder goes although folders inside it were left for the end.
# 2. A completed installation: nested folders left for the end are gone, a link whose name
#    the file system refuses is reported and the icon after it is still made; the uninstall
#    removes the INI file the installation created: only the uninstall log stays behind.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
fail() { echo "FAIL ($profile): $*" >&2; exit 1; }

cat >"$work/rollback.json" <<'JSON'
{
  "header": {"ProductName": "小工具", "DefaultDir": "C:\\App",
             "Options": ["hoOwnAppDir", "hoNoIconsOption"]},
  "dirs": [{"DirName": "{app}\\Sub\\缓存", "Flags": ["dxRemoveAtEnd"]}],
  "files": [{"DestName": "{app}\\Sub\\shared.dll", "text": "new",
             "Flags": ["fxReplaceAtReboot", "fxRefCounted"]},
            {"DestName": "{app}\\Sub\\b.txt", "text": "the last stream of the slice"}]
}
JSON
cat >"$work/complete.json" <<'JSON'
{
  "header": {"ProductName": "小工具", "DefaultDir": "C:\\Tool", "DefaultGroup": "小工具",
             "Options": ["hoMakeUninstaller", "hoOwnAppDir"]},
  "dirs": [{"DirName": "{app}\\甲", "Flags": ["dxRemoveAtEnd"]},
           {"DirName": "{app}\\甲\\乙", "Flags": ["dxRemoveAtEnd"]}],
  "files": [{"DestName": "{app}\\tool.exe", "text": "tool"}],
  "icons": [{"IconName": "{group}\\坏|名", "Target": "{app}\\tool.exe"},
            {"IconName": "{group}\\工具", "Target": "{app}\\tool.exe"}],
  "ini": [{"IniFile": "{app}\\tool.ini", "Section": "设置", "Key": "目录", "Value": "{app}",
           "Flags": ["nxWriteValue", "nxRemoveSectionLater"]}]
}
JSON
for pkg in rollback complete; do "$bin/mksetup" --dist "$work/$pkg.json" "$work/$pkg" >/dev/null; done
# The last byte of the slice ends the last file's stream: flipped, that file is damaged.
slice="$work/rollback/SETUP.1"
size=$(stat -c %s "$slice")
last=$(od -An -tu1 -j $((size - 1)) "$slice" | tr -d ' ')
printf "\\$(printf %03o $((last ^ 0xFF)))" | dd of="$slice" bs=1 seek=$((size - 1)) conv=notrunc 2>/dev/null

for profile in nt4 win95; do
  # 1. Abort in the prompt of the damaged file.
  m="$work/r-$profile"
  "$bin/winsim" new "$m" --profile "$profile" >/dev/null
  mkdir -p "$m/drives/c/App/Sub"
  printf old >"$m/drives/c/App/Sub/shared.dll"
  before=$("$bin/winsim" snapshot "$m")
  coproc HOLD { "$bin/winsim" hold "$m" 'C:\App\Sub\shared.dll'; }
  read -r said <&"${HOLD[0]}"
  [ "$said" = held ] || fail "winsim hold said: $said"
  printf 'click NextButton\nclick NextButton\nanswer abort 源文件已破损\nclick NextButton\n' >"$work/script"
  status=0
  WINSIM_MACHINE="$m" SETUP_SCRIPT="$work/script" SETUP_TRANSCRIPT="$work/t-r-$profile" \
    timeout 60 "$work/rollback/SETUP.EXE" || status=$?
  exec {HOLD[1]}>&-
  wait "$HOLD_PID"
  [ $status = 1 ] || fail "setup exit code $status: $(cat "$work/t-r-$profile")"
  grep -q '"answer":"abort"' "$work/t-r-$profile" || fail "no prompt: $(cat "$work/t-r-$profile")"
  after=$("$bin/winsim" snapshot "$m")
  [ "$after" = "$before" ] || fail "the rollback left: $(diff <(echo "$before") <(echo "$after"))"

  # 2. A completed installation, then its uninstall.
  m="$work/c-$profile"
  "$bin/winsim" new "$m" --profile "$profile" >/dev/null
  printf 'click NextButton\nclick NextButton\nclick NextButton\nanswer ok 语法不正确\nclick NextButton\nclick NextButton\n' \
    >"$work/script"
  status=0
  WINSIM_MACHINE="$m" SETUP_SCRIPT="$work/script" SETUP_TRANSCRIPT="$work/t-c-$profile" \
    timeout 60 "$work/complete/SETUP.EXE" || status=$?
  t=$(cat "$work/t-c-$profile")
  [ $status = 0 ] || fail "setup exit code $status: $t"
  app="$m/drives/c/Tool"
  [ ! -e "$app/甲" ] || fail "the nested folders left for the end stay"
  [ -f "$app/tool.ini" ] || fail "no tool.ini"
  grep -q '"messagebox".*语法不正确.*"by":"script"' <<<"$t" || fail "the link that cannot be saved was not reported: $t"
  links=$(find "$m/drives/c" -name '*.lnk')
  grep -q '工具.lnk' <<<"$links" || fail "the icon after the bad one was not made: $links"
  out=$("$bin/winsim" uninstall "$m" 'C:\Tool\unins000.dat' 2>&1) || fail "uninstall: $out"
  [ ! -e "$app/tool.ini" ] || fail "the uninstall left tool.ini: $(cat "$app/tool.ini")"
  left=$(cd "$app" && ls)
  [ "$left" = unins000.dat ] || fail "the uninstall left: $left"
done
echo "ok: nothing left behind on nt4 and win95"
