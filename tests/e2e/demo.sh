#!/usr/bin/env bash
# scripts/demo, unattended, with the programs of this build and its own output folder: the
# demo package installs, is listed, uninstalls by its listing and gives back the machine.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
ANZHUANG_DEMO_UNATTENDED=1 ANZHUANG_DEMO_OUT="$work/demo" bash "$top/scripts/demo" >"$work/log" 2>&1 ||
  status=$?
[ $status = 0 ] || { echo "FAIL: scripts/demo exit code $status:" >&2; tail -30 "$work/log" >&2; exit 1; }
grep -q "demo: the machine is back where it was" "$work/log" ||
  { echo "FAIL: the demo did not give back the machine:" >&2; tail -30 "$work/log" >&2; exit 1; }
echo "ok: scripts/demo"
