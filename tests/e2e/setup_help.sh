#!/usr/bin/env bash
# What a newcomer meets first: setup --help and --version print to stdout and exit 0 without a
# display or a machine; setup without a display (and without QT_QPA_PLATFORM) says so in one
# line on stderr and exits 2, before it opens (or makes) a machine.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
bare() { env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY WINSIM_MACHINE="$work/m" "$@"; }

for arg in --help -h '/?'; do
  status=0
  bare "$bin/setup" "$arg" >"$work/out" 2>"$work/err" || status=$?
  [ $status = 0 ] || fail "$arg: exit status $status"
  [ ! -s "$work/err" ] || fail "$arg wrote to stderr: $(cat "$work/err")"
  for word in /SL /DIR= /GROUP= WINSIM_MACHINE SETUP_SCRIPT SETUP_TRANSCRIPT \
    SETUP_SCRIPT_TIMEOUT WINSIM_HOST_PROGRAMS QT_QPA_PLATFORM=offscreen; do
    grep -qF -- "$word" "$work/out" || fail "$arg: no $word in: $(cat "$work/out")"
  done
done

status=0
bare "$bin/setup" --version >"$work/out" 2>"$work/err" || status=$?
[ $status = 0 ] || fail "--version: exit status $status"
grep -qE '^setup \(anzhuang\) [0-9]+\.[0-9]+' "$work/out" || fail "--version: $(cat "$work/out")"

status=0
bare "$bin/setup" >"$work/out" 2>"$work/err" || status=$?
[ $status = 2 ] || fail "without a display: exit status $status: $(cat "$work/err")"
[ "$(wc -l <"$work/err")" = 1 ] || fail "not one line: $(cat "$work/err")"
grep -q 'no display' "$work/err" || fail "no reason given: $(cat "$work/err")"
grep -q 'QT_QPA_PLATFORM=offscreen SETUP_SCRIPT=' "$work/err" || fail "no way out: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "stdout: $(cat "$work/out")"
[ ! -e "$work/m" ] || fail "a machine was made"
echo "ok"
