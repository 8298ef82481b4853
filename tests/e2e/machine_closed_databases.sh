#!/usr/bin/env bash
# Every program closes the machine's databases on every way out, so that afterwards the
# machine folder holds no -wal or -shm file with content: the registry is in registry.db
# itself, and a copy of that one file holds the whole registry.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
src=${ANZHUANG_SOURCE_DIR:?}
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/xdg"
mkdir -m 700 "$work/xdg"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$bin/mksetup" --dist "$src/examples/demo/demo.json" "$work/demo" >/dev/null
m="$work/m"
clicks() { for _ in $(seq "$1"); do echo "click NextButton"; done; }
clicks 8 >"$work/install.script"
printf 'answer yes 退出安装\nwait 欢迎\nkey Escape\n' >"$work/leave.script"
printf 'clik NextButton\n' >"$work/bad.script"
setup() { WINSIM_MACHINE="$m" SETUP_SCRIPT="$1" SETUP_SCRIPT_TIMEOUT=20 "$work/demo/SETUP.EXE" >/dev/null 2>&1; }

# Each step: a program that ends in its own way, and the value it leaves to find in the copy.
while IFS='|' read -r name cmd key value; do
  eval "$cmd" || true
  logs=$(find "$m" \( -name '*-wal' -o -name '*-shm' \) -size +0c)
  [ -z "$logs" ] || fail "after $name a database log has content: $logs"
  rm -rf "$work/copy"
  "$bin/winsim" new "$work/copy" >/dev/null
  cp "$m/registry.db" "$work/copy/registry.db"
  out=$("$bin/winsim" reg query "$work/copy" "$key" /v "$value" 2>&1) ||
    fail "after $name the copied registry.db lacks $key $value: $out"
done <<EOF2
winsim new|"$bin/winsim" new "$m" >/dev/null|HKLM\Software\Microsoft\Windows\CurrentVersion|ProgramFilesDir
reg add|"$bin/winsim" reg add "$m" 'HKCU\Software\Mine' /v a /d 1 >/dev/null|HKCU\Software\Mine|a
a setup left at its welcome|setup "$work/leave.script"|HKCU\Software\Mine|a
a setup whose script is wrong|setup "$work/bad.script"|HKCU\Software\Mine|a
an installation|setup "$work/install.script"|HKLM\Software\星光软件\记事本|安装目录
a snapshot|"$bin/winsim" snapshot "$m" >/dev/null|HKLM\Software\星光软件\记事本|安装目录
EOF2
echo "ok"
