#!/usr/bin/env bash
# A healthy machine that cannot be written (a `chmod -R a-w` copy; a read-only bind mount when
# root) can be read: snapshot, programs, reg query and log work and show what the writable
# machine shows. Commands that must write say "the machine is read-only" (exit 1), never that
# the machine is damaged, and nothing in the folder changes.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
src=${ANZHUANG_SOURCE_DIR:?}
work=$(mktemp -d)
mounted=""
cleanup() {
  [ -z "$mounted" ] || umount "$mounted"
  chmod -R u+w "$work" 2>/dev/null || true
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/xdg"
mkdir -m 700 "$work/xdg"
fail() { echo "FAIL: $*" >&2; exit 1; }

# A machine with a product installed, a value of its own and an event log.
"$bin/mksetup" --dist "$src/examples/demo/demo.json" "$work/demo" >/dev/null
m="$work/m"
"$bin/winsim" new "$m" >/dev/null
for _ in $(seq 8); do echo "click NextButton"; done >"$work/script"
WINSIM_MACHINE="$m" SETUP_SCRIPT="$work/script" SETUP_TRANSCRIPT="$work/t" SETUP_SCRIPT_TIMEOUT=20 \
  "$work/demo/SETUP.EXE" 2>"$work/err" || fail "setup: $(cat "$work/err")"
"$bin/winsim" reg add "$m" 'HKCU\Software\Mine' /v name /d value >/dev/null

reads() {  # reads MACHINE OUT: what the read commands print
  { "$bin/winsim" snapshot "$1" && "$bin/winsim" programs "$1" && "$bin/winsim" log "$1" &&
    "$bin/winsim" reg query "$1" 'HKCU\Software\Mine'; } >"$2" 2>"$2.err" ||
    fail "a read command failed on $1: $(cat "$2.err")"
}
tree() { (cd "$1" && find . -printf '%y %s %p\n' | sort && find . -type f -exec md5sum {} + | sort -k 2); }

reads "$m" "$work/want"

check() {  # check MACHINE: reads work, writes are refused as read-only, nothing changes
  local ro=$1 before out status
  before=$(tree "$ro")
  reads "$ro" "$work/got"
  # The snapshot names no folder; the other outputs are equal as they stand.
  diff "$work/want" "$work/got" >"$work/diff" || fail "$ro reads differently: $(head -20 "$work/diff")"
  local key
  key=$("$bin/winsim" programs "$ro" | head -1 | sed 's/^HKLM\\//')
  while IFS='|' read -r name cmd; do
    set +e
    out=$(eval "$cmd" 2>&1 </dev/null)
    status=$?
    set -e
    [ $status = 1 ] || fail "$name on $ro: exit $status: $out"
    grep -q 'the machine is read-only' <<<"$out" || fail "$name on $ro says: $out"
    if grep -q 'damaged' <<<"$out"; then fail "$name on $ro calls the machine damaged: $out"; fi
  done <<EOF2
reg add|"$bin/winsim" reg add "$ro" 'HKCU\Software\Mine' /v other /d x /f
reg delete|"$bin/winsim" reg delete "$ro" 'HKCU\Software\Mine' /f
uninstall|"$bin/winsim" uninstall "$ro" --program "$key"
reboot|"$bin/winsim" reboot "$ro"
eject|"$bin/winsim" eject "$ro" A:
setup|WINSIM_MACHINE="$ro" SETUP_SCRIPT="$work/script" "$work/demo/SETUP.EXE"
EOF2
  [ "$(tree "$ro")" = "$before" ] || fail "a command changed $ro"
}

cp -a "$m" "$work/copy"
chmod -R a-w "$work/copy"
check "$work/copy"

if [ "$(id -u)" = 0 ] && mkdir "$work/mnt" && mount --bind "$m" "$work/mnt" 2>/dev/null; then
  mounted="$work/mnt"
  mount -o remount,bind,ro "$work/mnt" || fail "cannot make the bind mount read-only"
  check "$work/mnt"
else
  echo "SKIP: the read-only bind mount needs root"
fi
echo "ok"
