#!/usr/bin/env bash
# winsim's errors, one row each: the exit code (2 misuse, 1 failed operation, 0 done), the
# words that name the thing and say what to do, and nothing made or changed by a failure.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
src=${ANZHUANG_SOURCE_DIR:?}
. "$src/tests/e2e/cases.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
w="$bin/winsim"

"$w" new "$work/m" >/dev/null
"$w" new "$work/w95" --profile win95 >/dev/null
printf 'x' >"$work/garbage.dat"
mkdir "$work/folder"
"$w" reg add "$work/m" 'HKLM\Software\T' /v V /d old /f >/dev/null
printf 'keep' >"$work/export.reg"

# Damaged machines: random bytes for the registry, profiles that are not whole.
for name in badreg fmt1 fmt99 badjson; do cp -r "$work/m" "$work/$name"; done
head -c 8192 /dev/urandom >"$work/badreg/registry.db"
rm -f "$work/badreg/registry.db-wal" "$work/badreg/registry.db-shm"
echo '{"format":1}' >"$work/fmt1/machine.json"
sed -i 's/"format": 1/"format": 99/' "$work/fmt99/machine.json"
echo '{"format": 1, "platform": ' >"$work/badjson/machine.json"

# A restart step that cannot be done.
printf '[rename]\r\nC:\\NEW.TXT=C:\\NOTHERE.TXT\r\n' >"$work/w95/drives/c/WINDOWS/WININIT.INI"

#        name              code words                                  watch          command
run_case free-word         2 "--free C:lots|not a whole number"        "$work"     "$w" new "$work/n" --free C:lots
run_case free-huge         2 "too large"                               "$work"     "$w" new "$work/n" --free C:99999999999999999999999
run_case free-negative     2 "not a whole number"                      "$work"     "$w" new "$work/n" --free C:-5
run_case free-no-drive     2 "no drive Q:"                             "$work"     "$w" new "$work/n" --free Q:100
run_case drive-missing     1 "no folder /nonexistent"                  "$work"     "$w" new "$work/n" --drive D:cdrom:/nonexistent
run_case drive-malformed   2 "--drive|expected X:TYPE:HOSTDIR"         "$work"     "$w" new "$work/n" --drive D
run_case profile-unknown   2 "win31|win95, win98, nt351, nt4, win2000" "$work"     "$w" new "$work/n" --profile win31
run_case new-over          1 "already holds a machine"                 "$work/m"      "$w" new "$work/m"
run_case unknown-option    2 "not expected: --bogus|Usage: winsim new" "$work"    "$w" new "$work/n" --bogus
run_case unknown-command   2 'unknown command "frob"'                  -              "$w" frob
run_case info-two-dirs     2 "not expected|Usage: winsim info"     -             "$w" info "$work/m" "$work/m"
run_case no-machine        1 "no machine at $work/none|winsim new"     -              "$w" info "$work/none"
run_case snapshot-badreg   1 "$work/badreg/registry.db|not a readable database" "$work/badreg" "$w" snapshot "$work/badreg"
run_case reg-badreg        1 "$work/badreg/registry.db|not a readable database" "$work/badreg" "$w" reg query "$work/badreg" 'HKLM\Software'
run_case profile-partial   1 'machine.json|"platform" is missing'     "$work/fmt1"   "$w" info "$work/fmt1"
run_case profile-format    1 "machine.json|format 99"                  "$work/fmt99"  "$w" snapshot "$work/fmt99"
run_case profile-json      1 "machine.json|not valid JSON"             "$work/badjson" "$w" log "$work/badjson"
run_case export-exists     2 "export.reg|give /y"                      "$work"        "$w" reg export "$work/m" 'HKLM\Software\T' "$work/export.reg"
run_case export-f          2 "/f"                                      "$work"        "$w" reg export "$work/m" 'HKLM\Software\T' "$work/export.reg" /f
run_case add-exists        2 "Value V exists|give /f"                  "$work/m"      "$w" reg add "$work/m" 'HKLM\Software\T' /v V /d new
run_case delete-value      2 "give /f"                                 "$work/m"      "$w" reg delete "$work/m" 'HKLM\Software\T' /v V
run_case delete-key        2 "give /f"                                 "$work/m"      "$w" reg delete "$work/m" 'HKLM\Software\T'
run_case hold-missing      1 'cannot open C:\nothere.txt|系统找不到指定的文件' "$work/m" "$w" hold "$work/m" 'C:\nothere.txt'
run_case hold-share        2 "unknown share letter x|Usage: winsim hold" "$work/m"   "$w" hold "$work/m" 'C:\x' --share x
run_case uninstall-folder  1 "cannot read the uninstall log $work/folder" "$work/m"   "$w" uninstall "$work/m" "$work/folder"
run_case uninstall-garbage 1 "$work/garbage.dat"                       "$work/m"      "$w" uninstall "$work/m" "$work/garbage.dat"
case "$CASE_OUTPUT" in *'D:\garbage.dat'*) fail "uninstall-garbage: the mapped drive is shown: $CASE_OUTPUT" ;; esac
# A listed program whose log is damaged: the message names the log the listing led to.
listing='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Prog_qz1'
"$w" reg add "$work/m" "$listing" /v DisplayName /d Prog >/dev/null
"$w" reg add "$work/m" "$listing" /v UninstallString /d 'C:\Prog\unins000.exe' >/dev/null
mkdir -p "$work/m/drives/c/Prog"
printf 'x' >"$work/m/drives/c/Prog/unins000.dat"
run_case uninstall-program 1 'C:\Prog\unins000.dat'                   "$work/m"      "$w" uninstall "$work/m" --program Prog_qz1
case "$CASE_OUTPUT" in *'--program'*) fail "uninstall-program: the option stands for the log: $CASE_OUTPUT" ;; esac
run_case log-none          0 "no event logs"                           "$work/m"      "$w" log "$work/m"
run_case reboot-failed     1 "(failed, error 2|1 step failed"          -              "$w" reboot "$work/w95"
run_case reg-added         0 "completed successfully"                  -              "$w" reg add "$work/m" 'HKLM\Software\T' /v V /d new /f
# One source for the usage: docs/machine.md quotes winsim --help line for line.
"$w" --help | while IFS= read -r line; do
  grep -qxF -- "$line" "$src/docs/machine.md" || fail "docs/machine.md lacks the help line: $line"
done
echo "ok"
