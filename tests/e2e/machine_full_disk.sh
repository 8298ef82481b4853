#!/usr/bin/env bash
# A machine on a small disk (a tmpfs mounted here; needs root): an installation that runs out
# of space shows the disk-full text through the file's retry prompt, and its Abort rolls back
# completely (the snapshot equals the one before); an uninstall on a disk that is full to the
# last byte completes, and so does a folder deletion through the registry and file calls.
set -euo pipefail
bin=${ANZHUANG_BIN_DIR:?}
if [ "$(id -u)" != 0 ]; then
  echo "SKIP: mounting a small tmpfs needs root"
  exit 0
fi
work=$(mktemp -d)
disk="$work/disk"
mkdir "$disk"
mount -t tmpfs -o size=12m tmpfs "$disk" || { echo "SKIP: cannot mount a tmpfs"; rm -rf "$work"; exit 0; }
trap 'umount "$disk"; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/xdg"
mkdir -m 700 "$work/xdg"
fail() { echo "FAIL: $*" >&2; exit 1; }

# fill FOLDER: takes every free byte of the disk holding the folder.
fill() {
  local i=0
  while dd if=/dev/zero of="$1/fill$i" bs=64k count=64 status=none 2>/dev/null; do i=$((i + 1)); done
  dd if=/dev/zero of="$1/fill$i.last" bs=1 status=none 2>/dev/null || true
}

# A package of 40 files of 512 KiB of random bytes (20 MiB, more than the disk holds) in two
# folders, and an uninstaller.
python3 - "$work/src" <<'PY'
import json, os, random, sys
root = sys.argv[1]
rng = random.Random(22)
entries = []
for i in range(40):
    name = "d%d/f%02d.bin" % (i % 2, i)
    os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
    with open(os.path.join(root, name), "wb") as f:
        f.write(bytes(rng.getrandbits(8) for _ in range(512 * 1024)))
    entries.append({"DestName": "{app}\\" + name.replace("/", "\\"), "source": "src/" + name})
desc = {"header": {"ProductName": "Full", "DefaultDir": "C:\\Full",
                   "Options": ["hoOwnAppDir", "hoNoIconsOption", "hoMakeUninstaller"]},
        "output": {"sliceSize": 0}, "files": entries,
        "registry": [{"RootKey": "HKLM", "SubKey": "Software\\Full", "ValueName": "v",
                      "ValueType": "rdText", "ValueData": "1", "Flags": ["gxRemoveKeyLater"]}]}
json.dump(desc, open(os.path.join(root, "..", "full.json"), "w"))
PY
"$bin/mksetup" --dist "$work/full.json" "$work/pkg" >/dev/null 2>"$work/mksetup.err" ||
  fail "mksetup: $(cat "$work/mksetup.err")"

m="$disk/m"
# The free space the wizard is told is large, so that it does not ask before copying.
"$bin/winsim" new "$m" --free C:4000000000 >/dev/null
"$bin/winsim" snapshot "$m" >"$work/before"
printf 'answer abort 磁盘空间不足\nclick NextButton\nclick NextButton\nclick NextButton\nclick NextButton\n' >"$work/script"
set +e
WINSIM_MACHINE="$m" SETUP_SCRIPT="$work/script" SETUP_TRANSCRIPT="$work/t" SETUP_SCRIPT_TIMEOUT=20 \
  "$work/pkg/SETUP.EXE" >"$work/out" 2>&1
status=$?
set -e
[ $status = 1 ] || fail "setup on a full disk: exit $status, $(cat "$work/out")"
grep -q '"buttons":"abortretryignore"' "$work/t" && grep -q '磁盘空间不足。' "$work/t" ||
  fail "no disk-full prompt: $(cat "$work/t")"
"$bin/winsim" snapshot "$m" >"$work/after" || fail "no snapshot after the rollback"
diff "$work/before" "$work/after" >"$work/diff" || fail "the rollback left changes: $(head -40 "$work/diff")"
if find "$m" -name 'qz-*' | grep -q .; then fail "temporary files left"; fi

# Installed with room to spare, then uninstalled on a disk full to the last byte.
rm -rf "$m"
"$bin/winsim" new "$m" >/dev/null
"$bin/winsim" snapshot "$m" >"$work/before"
python3 - "$work/full.json" <<'PY'
import json, sys
desc = json.load(open(sys.argv[1]))
desc["files"] = desc["files"][:8]
json.dump(desc, open(sys.argv[1], "w"))
PY
"$bin/mksetup" --dist "$work/full.json" "$work/small" >/dev/null
printf 'click NextButton\nclick NextButton\nclick NextButton\nclick NextButton\n' >"$work/script"
WINSIM_MACHINE="$m" SETUP_SCRIPT="$work/script" SETUP_TRANSCRIPT="$work/t2" SETUP_SCRIPT_TIMEOUT=20 \
  "$work/small/SETUP.EXE" >"$work/out" 2>&1 || fail "setup: $(cat "$work/out")"
mkdir "$disk/filler"
fill "$disk/filler"
[ "$(df --output=avail "$disk" | tail -1)" -lt 64 ] || fail "the disk is not full"
"$bin/winsim" reg query "$m" 'HKLM\Software\Full' >/dev/null || fail "reg query on a full disk"
key=$("$bin/winsim" programs "$m" | head -1 | sed 's/^HKLM\\//')
[ -n "$key" ] || fail "no listing"
"$bin/winsim" uninstall "$m" --program "$key" >"$work/out" 2>&1 ||
  fail "uninstall on a full disk: $(cat "$work/out")"
rm -rf "$disk/filler"
"$bin/winsim" snapshot "$m" >"$work/after"
# The uninstaller and its log stay, as the uninstaller's own files.
grep -v 'unins000\|\\Full\\ D----\|^C:\\Full\\ ' "$work/after" >"$work/after.rest" || true
grep -v '^C:\\Full\\ ' "$work/before" >"$work/before.rest" || true
diff "$work/before.rest" "$work/after.rest" >"$work/diff" ||
  fail "the uninstall left changes: $(head -40 "$work/diff")"
echo "ok"
