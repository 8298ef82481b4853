#!/usr/bin/env bash
# A single setup file named relative to a folder inside a machine drive (setup started there
# with "/SL FILE OFFSET OFFSET", as mksetup --single-file says to type it): the folder pages
# change the current directory before the file step reads the file again, and the files are
# installed all the same.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
fail() { echo "FAIL: $*" >&2; exit 1; }

cat >"$work/pkg.json" <<'JSON'
{
  "header": {"ProductName": "小工具", "DefaultDir": "C:\\App", "Options": ["hoOwnAppDir", "hoNoIconsOption"]},
  "files": [{"DestName": "{app}\\tool.txt", "text": "tool"}]
}
JSON
"$bin/mksetup" --single-file "$work/pkg.json" "$work/single" >"$work/single.out"
sl=$(sed -n 's/^start it with: setup //p' "$work/single.out")
[ -n "$sl" ] || fail "mksetup --single-file printed no command: $(cat "$work/single.out")"

m="$work/m"
"$bin/winsim" new "$m" >/dev/null
mkdir -p "$m/drives/c/Pkg"
cp "$work/single"/* "$m/drives/c/Pkg/"
printf 'click NextButton\nclick NextButton\nclick NextButton\nclick NextButton\n' >"$work/script"
status=0
# shellcheck disable=SC2086
(cd "$m/drives/c/Pkg" && WINSIM_MACHINE="$m" SETUP_SCRIPT="$work/script" \
  SETUP_TRANSCRIPT="$work/t" timeout 60 "$bin/setup" $sl) || status=$?
[ $status = 0 ] || fail "setup exit code $status: $(cat "$work/t")"
[ "$(cat "$m/drives/c/App/tool.txt")" = tool ] || fail "tool.txt was not installed: $(cat "$work/t")"
echo "ok: a relative single setup file inside a machine drive"
