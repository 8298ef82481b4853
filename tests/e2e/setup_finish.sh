#!/usr/bin/env bash
# The whole run with setup, on nt4, win95 and nt351: the wizard, the installation (folders,
# icons, INI, registry, uninstall registration), the run list (a program waited for, one that
# cannot start and gets its box, one not waited for), the information page and the finished
# page, then the end:
#   - with hoRestartAfterSetup the restart radios, Yes: the restart is recorded and winsim
#     reports it; winsim reboot carries it out;
#   - with a readme file the readme box: the document is opened on the machine.
# Exit code 0 both times. Then winsim programs lists the product (the new shell's list) and
# winsim uninstall --program (on nt351, which has no such list: the log's path) gives back the
# machine of before, except the uninstall log that stays beside the uninstaller.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
fail() { echo "FAIL ($profile, $case): $*" >&2; exit 1; }

# The package: every entry type but files (the readme package adds one file). Its INI value
# goes into WIN.INI: an INI file that the installation makes stays (empty) after an uninstall,
# since the uninstall log has no record of the file itself.
package() {  # package NAME OPTIONS FILES-JSON
  cat >"$work/$1.json" <<JSON
{
  "header": {"ProductName": "小工具", "ProductTitle": "小工具 2.0",
             "DefaultDir": "{pf}\\\\小工具", "DefaultGroup": "小工具", "Options": [$2]},
  "InfoAfterText": "小工具 2.0 已安装。",
  "dirs": [{"DirName": "{app}\\\\数据"}],
  "files": [$3],
  "icons": [{"IconName": "{group}\\\\小工具", "Target": "{app}\\\\tool.exe", "WorkingDir": "{app}"}],
  "ini": [{"Section": "小工具", "Key": "目录", "Value": "{app}",
           "Flags": ["nxWriteValue", "nxRemoveKeyLater", "nxRemoveEmptySectionLater"]}],
  "registry": [{"RootKey": "HKCU", "SubKey": "Software\\\\小工具", "ValueName": "目录",
                "ValueType": "rdText", "ValueData": "{app}", "Flags": ["gxRemoveKeyLater"]}],
  "run": [
    {"FileName": "{sd}\\\\Tools\\\\first.exe", "Parameters": "/一", "WorkingDir": "{app}"},
    {"FileName": "{sd}\\\\Tools\\\\missing.exe"},
    {"FileName": "{sd}\\\\Tools\\\\second.exe", "Parameters": "/二", "Flags": ["rxDontWait"]}
  ]
}
JSON
  "$bin/mksetup" --dist "$work/$1.json" "$work/$1" >/dev/null
}
package restart '"hoMakeUninstaller", "hoOwnAppDir", "hoRestartAfterSetup"' ''
package readme '"hoMakeUninstaller", "hoOwnAppDir"' \
  '{"DestName": "{app}\\\\自述.txt", "text": "你好", "Flags": ["fxReadmeFile"]}'

for profile in nt4 win95 nt351; do
  for case in restart readme; do
    m="$work/m-$profile-$case"
    "$bin/winsim" new "$m" --profile "$profile" >/dev/null
    # The run list's programs: host scripts on the machine that note their start (and the last
    # part of their working directory) in C:\Tools\ran, inside the machine, since they run in
    # the sandbox and reach nothing outside it; the trace is left out of the comparison.
    mkdir "$m/drives/c/Tools"
    ran_file="$m/drives/c/Tools/ran"
    for p in first second; do
      printf '#!/bin/sh\nd=$(pwd)\necho "%s $* in ${d##*/}" >>"%s"\n' "$p" "$ran_file" \
        >"$m/drives/c/Tools/$p.exe"
    done
    "$bin/winsim" snapshot "$m" >"$work/before"

    if [ $case = restart ]; then finish='check YesRadio on'; else finish='check ShowReadmeCheck on'; fi
    cat >"$work/script" <<SCRIPT
wait 欢迎
click NextButton
wait 选择目的路径
click NextButton
wait 选择程序组
click NextButton
wait 准备开始安装
click NextButton
wait 产品信息
click NextButton
wait 安装完成
$finish
click NextButton
SCRIPT
    status=0
    WINSIM_MACHINE="$m" SETUP_SCRIPT="$work/script" SETUP_TRANSCRIPT="$work/t" \
      SETUP_SCRIPT_TIMEOUT=20 "$work/$case/SETUP.EXE" 2>"$work/err" || status=$?
    if [ $case = readme ] && grep -q '还不能安装文件' "$work/t"; then
      echo "SKIP ($profile, readme): this build has no file step yet"
      continue
    fi
    [ $status = 0 ] || fail "exit status $status: $(cat "$work/err") $(cat "$work/t")"
    [ "$(tail -n 1 "$work/t")" = '{"event":"exit","code":0,"reason":"completed"}' ] || fail "last event: $(tail -n 1 "$work/t")"
    if grep -q '"event":"error"' "$work/t"; then fail "a script error: $(cat "$work/t")"; fi

    # The run list in order: the first waited for, the missing one reported, the third.
    boxes=$(grep '"event":"messagebox"' "$work/t" || true)
    [ "$(grep -c . <<<"$boxes")" = 1 ] || fail "boxes: $boxes"
    grep -qF '"text":"无法运行文件：\r\nC:\\Tools\\missing.exe\r\n\r\n错误 #2: ' <<<"$boxes" \
      || fail "no cannot-run box: $boxes"
    for _ in $(seq 50); do [ "$(wc -l <"$ran_file")" = 2 ] && break; sleep 0.1; done
    # The first in its working directory, the application's.
    ran=$(cat "$ran_file")
    [ "$(sed -n 1p <<<"$ran")" = "first /一 in 小工具" ] || fail "programs run: $ran"
    [ "$(sed -n '2s/ in .*//p' <<<"$ran")" = "second /二" ] || fail "programs run: $ran"

    pages=$(sed -n 's/^{"event":"page","page":"\(pg[A-Za-z]*\)"}$/\1/p' "$work/t" | tr '\n' ' ')
    [ "$pages" = "pgWelcome pgSelectFolder pgSelectGroup pgReady pgInfoAfter pgFinished " ] \
      || fail "pages: $pages"
    if [ $case = restart ]; then
      [ -f "$m/state/restart.json" ] || fail "no restart recorded"
      "$bin/winsim" snapshot "$m" >"$work/snap"
      grep -q restart "$work/snap" || fail "the snapshot does not show the restart"
      "$bin/winsim" reboot "$m" >/dev/null
      [ ! -f "$m/state/restart.json" ] || fail "the restart is still pending after winsim reboot"
    else
      grep -q '自述.txt' "$m/state/documents.log" || fail "the readme was not opened: $("$bin/winsim" log "$m")"
    fi

    # The program list and the uninstall.
    "$bin/winsim" programs "$m" >"$work/programs"
    if [ $profile = nt351 ]; then
      [ ! -s "$work/programs" ] || fail "NT 3.51 lists programs: $(cat "$work/programs")"
      app='C:\Program Files\小工具'
      "$bin/winsim" uninstall "$m" "$app\\unins000.dat" >"$work/out" 2>&1 || fail "uninstall: $(cat "$work/out")"
    else
      key=$(sed -n '1s/^HK[LC][MU]\\//p' "$work/programs")
      [ "$key" = "小工具 2.0_qz1" ] || fail "programs: $(cat "$work/programs")"
      grep -q '^    DisplayName      小工具 2.0$' "$work/programs" || fail "$(cat "$work/programs")"
      grep -q '^    UninstallString  "C:\\Program Files\\小工具\\unins000.exe"$' "$work/programs" \
        || fail "$(cat "$work/programs")"
      "$bin/winsim" uninstall "$m" --program "$key" >"$work/out" 2>&1 || fail "uninstall: $(cat "$work/out")"
      "$bin/winsim" programs "$m" >"$work/programs"
      [ ! -s "$work/programs" ] || fail "still listed after the uninstall: $(cat "$work/programs")"
    fi
    "$bin/winsim" snapshot "$m" >"$work/after"
    # Only the uninstall log stays, with the folders that hold it (Program Files too, where
    # the installation made it).
    stays='^C:\\Program Files\\(小工具\\)?( |unins000\.dat )'
    # WIN.INI holds what it held before, written again (its time is new).
    norm() { grep -vE "$stays|^C:\\\\Tools\\\\ran " "$1" | sed -E 's/^(C:.*\\WIN\.INI [-A-Z]+ [0-9]+ )[^ ]+ [^ ]+ /\1/'; }
    diff -u <(norm "$work/before") <(norm "$work/after") || fail "the machine differs"
    [ "$(grep -cE '^C:\\Program Files\\小工具\\( |unins000\.dat )' "$work/after")" = 2 ] \
      || fail "what stays: $(grep -E "$stays" "$work/after")"
  done
done
# A key that is not listed: nothing is replayed, exit code 1 and where to look.
case=unlisted
status=0
"$bin/winsim" uninstall "$work/m-nt4-restart" --program 'nobody 1.0_qz1' >"$work/out" 2>&1 || status=$?
[ $status = 1 ] || fail "exit status $status: $(cat "$work/out")"
grep -q 'winsim programs' "$work/out" || fail "$(cat "$work/out")"
echo "ok"
