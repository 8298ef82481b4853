#!/usr/bin/env bash
# A license saved in GBK, as a Chinese user's editor writes it, shows on the license page as
# the user wrote it: setup reads the memo's text into the transcript (script command read).
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

fail() { echo "FAIL: $*" >&2; exit 1; }

cd "$work"
printf '\xd0\xed\xbf\xc9\xd0\xad\xd2\xe9\n\xb5\xda\xb6\xfe\xd0\xd0\n' >license.txt  # 许可协议/第二行
cat >d.json <<'JSON'
{"header": {"ProductName": "编码"}, "LicenseText": {"file": "license.txt"}}
JSON
"$bin/mksetup" --dist d.json dist >/dev/null
"$bin/winsim" new m >/dev/null

cat >script <<'SCRIPT'
wait 欢迎
click NextButton
wait 使用许可协议
read LicenseMemo
answer yes 退出安装
click CancelButton
SCRIPT
set +e
WINSIM_MACHINE="$work/m" SETUP_SCRIPT="$work/script" SETUP_TRANSCRIPT="$work/t" \
  SETUP_SCRIPT_TIMEOUT=10 dist/SETUP.EXE 2>err
status=$?
set -e
[ $status = 1 ] || fail "exit status $status: $(cat err) $(cat t)"
grep -qF '{"event":"text","control":"LicenseMemo","text":"许可协议\r\n第二行\r\n"}' t \
  || fail "the license page does not show the GBK text: $(cat t)"
echo "ok"
