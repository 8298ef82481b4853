#!/usr/bin/env python3
# Writes a set of files for the benchmarks and a mksetup description of them:
#   bench/fileset.py ROOT FILES SIZE_MIB FOLDERS [--uninstaller]
# ROOT/src holds FILES files of SIZE_MIB MiB in all in FOLDERS folders (log-uniform sizes from a
# few hundred bytes to a few MiB, each half random bytes and half text), ROOT/bench.json the
# description (zlib level 9, one slice; with --uninstaller the package makes its uninstall log).
import json, os, random, sys

root, count, total, folders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]) << 20, int(sys.argv[4])
src = os.path.join(root, "src")
rng = random.Random(14)
raw = [2 ** rng.uniform(8, 22) for _ in range(count)]
scale = total / sum(raw)
sizes = [max(1, int(s * scale)) for s in raw]
sizes[-1] += total - sum(sizes)
words = b"anzhuang setup slice data file install version registry folder shell link "
entries = []
for i, size in enumerate(sizes):
    folder = "d%02d" % (i % folders)
    os.makedirs(os.path.join(src, folder), exist_ok=True)
    name = "%s/f%05d.bin" % (folder, i)
    half = size // 2
    with open(os.path.join(src, name), "wb") as f:
        f.write(os.urandom(size - half) + (words * (half // len(words) + 1))[:half])
    entries.append({"DestName": "{app}\\" + name.replace("/", "\\"), "source": "src/" + name,
                    "FileTime": "2024-05-01 12:00:00"})
desc = {"header": {"ProductName": "Bench", "DefaultDir": "C:\\Bench",
                   "Options": ["hoOwnAppDir", "hoNoIconsOption"]},
        "output": {"sliceSize": 0}, "files": entries}
if "--uninstaller" in sys.argv[5:]:
    desc["header"]["Options"].append("hoMakeUninstaller")
with open(os.path.join(root, "bench.json"), "w") as f:
    json.dump(desc, f)
