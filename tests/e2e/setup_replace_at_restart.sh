#!/usr/bin/env bash
# A file in use, replaced at restart, on nt4 and win95: another process holds the destination
# open (winsim hold), so setup leaves the old file in place, keeps the new one under its
# temporary qz-XXXXX.tmp name, records the rename for the restart (NT: the registry's
# PendingFileRenameOperations; 95: WININIT.INI) and offers the restart on the finished page.
# The user declines; once the holder has ended, winsim reboot puts the new file in place.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
fail() { echo "FAIL ($profile): $*" >&2; exit 1; }

cat >"$work/pkg.json" <<'JSON'
{
  "header": {"ProductName": "小工具", "DefaultDir": "C:\\App",
             "Options": ["hoOwnAppDir", "hoNoIconsOption"]},
  "files": [{"DestName": "{app}\\app.exe", "text": "new", "Flags": ["fxReplaceAtReboot"]}]
}
JSON
"$bin/mksetup" --dist "$work/pkg.json" "$work/pkg" >/dev/null
# welcome, folder, ready (installs); the finished page must offer the restart (the check
# waits for its radio): No, finish.
printf 'click NextButton\nclick NextButton\nclick NextButton\ncheck NoRadio on\nclick NextButton\n' \
  >"$work/script"

for profile in nt4 win95; do
  m="$work/m-$profile"
  "$bin/winsim" new "$m" --profile "$profile" >/dev/null
  mkdir -p "$m/drives/c/App"
  printf old >"$m/drives/c/App/app.exe"

  coproc HOLD { "$bin/winsim" hold "$m" 'C:\App\app.exe'; }
  read -r said <&"${HOLD[0]}"
  [ "$said" = held ] || fail "winsim hold said: $said"
  status=0
  WINSIM_MACHINE="$m" SETUP_SCRIPT="$work/script" SETUP_TRANSCRIPT="$work/t-$profile" \
    timeout 60 "$work/pkg/SETUP.EXE" || status=$?
  [ $status = 0 ] || fail "setup exit code $status: $(cat "$work/t-$profile")"
  grep -qF '"event":"exit","code":0,"reason":"restart-required"' "$work/t-$profile" \
    || fail "the exit event: $(tail -n 1 "$work/t-$profile")"

  [ "$(cat "$m/drives/c/App/app.exe")" = old ] || fail "the file in use was replaced at once"
  temps=("$m"/drives/c/App/qz-?????.tmp)
  [ ${#temps[@]} = 1 ] && [ -f "${temps[0]}" ] || fail "temporary files: ${temps[*]}"
  [ "$(cat "${temps[0]}")" = new ] || fail "the temporary file holds $(cat "${temps[0]}")"
  temp='C:\App\'"${temps[0]##*/}"
  if [ $profile = nt4 ]; then
    pending=$("$bin/winsim" reg query "$m" 'HKLM\System\CurrentControlSet\Control\Session Manager' \
      /v PendingFileRenameOperations)
    grep -qF '\??\'"$temp"'\0!\??\C:\App\app.exe' <<<"$pending" || fail "pending renames: $pending"
  else
    wininit=$(cat "$(find "$m/drives/c" -maxdepth 2 -iname wininit.ini)")
    grep -qiF "C:\\APP\\APP.EXE=" <<<"$wininit" || fail "WININIT.INI: $wininit"
  fi

  exec {HOLD[1]}>&-
  wait "$HOLD_PID"
  "$bin/winsim" reboot "$m" >/dev/null
  [ "$(cat "$m/drives/c/App/app.exe")" = new ] || fail "winsim reboot did not put the new file in place"
  left=$(find "$m/drives/c" -name 'qz-*.tmp')
  [ -z "$left" ] || fail "left after the restart: $left"
done
echo "ok: replaced at restart on nt4 and win95"
