#!/usr/bin/env bash
# setup on the demo package walks the wizard with a script: welcome, license, information,
# directory (moving through the drive box and the folder list to an existing folder, so the
# check asks about it), program group (picking a listed group, the no-icons box on and off),
# ready, back to the group page and forward again, then leaves with Cancel. Read from the
# transcript: every page in order, the wizard's captions, the two questions, the exit code;
# the machine is left as it was.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
src=${ANZHUANG_SOURCE_DIR:?}
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

fail() { echo "FAIL: $*" >&2; exit 1; }

"$bin/mksetup" --dist "$src/examples/demo/demo.json" "$work/dist" >/dev/null
"$bin/winsim" new "$work/m" >/dev/null
# A program group the user can pick from the list (a Start menu folder of all users).
programs="$work/m/drives/c/WINNT/Profiles/All Users/「开始」菜单/程序"
[ -d "$programs" ] || fail "no common programs folder at $programs"
mkdir "$programs/星光工具"
# The folder the directory page proposes once the list shows C:\.
mkdir "$work/m/drives/c/星光记事本"
"$bin/winsim" snapshot "$work/m" >"$work/before"

cat >"$work/script" <<'SCRIPT'
wait 欢迎
click NextButton
wait 使用许可协议
click NextButton
wait 产品信息
click NextButton
wait 选择目的路径
select DriveList "c: "
select DirList "C:\"
answer yes 目录已经存在
click NextButton
wait 选择程序组
select GroupList 星光工具
check NoIconsCheck on
check NoIconsCheck off
click NextButton
wait 准备开始安装
click BackButton
wait 选择程序组
click NextButton
wait 准备开始安装
answer yes 退出安装
click CancelButton
SCRIPT
set +e
WINSIM_MACHINE="$work/m" SETUP_SCRIPT="$work/script" SETUP_TRANSCRIPT="$work/t" \
  SETUP_SCRIPT_TIMEOUT=10 "$work/dist/SETUP.EXE" 2>"$work/err"
status=$?
set -e
[ $status = 1 ] || fail "exit status $status: $(cat "$work/err") $(cat "$work/t")"
if grep -q '"event":"error"' "$work/t"; then fail "a script error: $(cat "$work/t")"; fi

pages=$(sed -n 's/^{"event":"page","page":"\(pg[A-Za-z]*\)"}$/\1/p' "$work/t" | tr '\n' ' ')
want="pgWelcome pgLicense pgInfoBefore pgSelectFolder pgSelectGroup pgReady pgSelectGroup pgReady "
[ "$pages" = "$want" ] || fail "pages: $pages"
grep -qF '{"event":"form","form":"TWizardForm","caption":"欢迎","visible":true}' "$work/t" \
  || fail "no wizard shown: $(cat "$work/t")"
# The boxes: the existing-directory question (the list's folder plus the default
# directory's name) and the leave question, both answered by the script.
boxes=$(grep -c '"event":"messagebox"' "$work/t" || true)
[ "$boxes" = 2 ] || fail "$boxes message boxes: $(cat "$work/t")"
grep -qF '"caption":"目录已经存在","text":"目录 C:\\星光记事本 已经存在。' "$work/t" \
  || fail "no existing-directory question: $(cat "$work/t")"
grep -q '"caption":"退出安装".*"answer":"yes","by":"script"' "$work/t" \
  || fail "no leave question: $(cat "$work/t")"
[ "$(tail -n 1 "$work/t")" = '{"event":"exit","code":1,"reason":"cancelled"}' ] || fail "last event: $(tail -n 1 "$work/t")"
"$bin/winsim" snapshot "$work/m" >"$work/after"
diff -u "$work/before" "$work/after" || fail "the machine changed"
echo "ok"
