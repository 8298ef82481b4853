#!/usr/bin/env bash
# Every program and every winsim command answers --help and --version alike: the text on
# stdout, nothing on stderr, exit 0, before any argument is checked (no machine needed).
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

#      program  usage line                   the command's arguments
cases=(
  "setup|Usage: setup|"
  "mksetup|Usage: mksetup|"
  "winsim|Usage: winsim|"
  "winsim|Usage: winsim new|new"
  "winsim|Usage: winsim info|info"
  "winsim|Usage: winsim snapshot|snapshot"
  "winsim|Usage: winsim log|log"
  "winsim|Usage: winsim insert|insert"
  "winsim|Usage: winsim eject|eject"
  "winsim|Usage: winsim reboot|reboot"
  "winsim|Usage: winsim progman|progman"
  "winsim|Usage: winsim programs|programs"
  "winsim|Usage: winsim uninstall|uninstall"
  "winsim|Usage: winsim hold|hold"
  "winsim|Usage: winsim reg|reg"
  "winsim|Usage: winsim reg query|reg query"
  "winsim|Usage: winsim reg add|reg add"
  "winsim|Usage: winsim reg delete|reg delete"
  "winsim|Usage: winsim reg export|reg export"
)
for row in "${cases[@]}"; do
  IFS='|' read -r program usage words <<<"$row"
  read -ra args <<<"$words"
  for flag in --help --version; do
    status=0
    env -u DISPLAY -u QT_QPA_PLATFORM "$bin/$program" "${args[@]}" "$flag" >"$work/out" 2>"$work/err" \
      || status=$?
    what="$program ${args[*]} $flag"
    [ $status = 0 ] || fail "$what: exit $status: $(cat "$work/err")"
    [ ! -s "$work/err" ] || fail "$what wrote to stderr: $(cat "$work/err")"
    if [ $flag = --help ]; then
      grep -qF -- "$usage" "$work/out" || fail "$what: no \"$usage\" in: $(cat "$work/out")"
    else
      grep -qxE "$program \(anzhuang\) [0-9]+\.[0-9]+" "$work/out" || fail "$what: $(cat "$work/out")"
    fi
  done
done
echo "ok"
