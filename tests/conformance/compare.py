#!/usr/bin/env python3
"""Runs the conformance cases on Wine and on the platform layer and compares the answers.

Every case that answers differently must be listed in the known deviations table of
docs/conformance.md (first column: the case id in backticks, a final "*" for a group);
any other difference fails the run. Each run of the probe and each reg command has a
time-out of its own.
"""
import argparse
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time

AREAS = ["ini.", "path.", "find.", "move.", "copy.", "attr.", "time.", "reg."]


def run(command, timeout, env=None):
    """Returns (exit code, stdout bytes); a time-out counts as exit code 124.

    The output goes to a file, not a pipe: Wine's services, started by the first program,
    inherit its standard output and would hold a pipe open after the program ended."""
    with tempfile.TemporaryFile() as out:
        try:
            code = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=subprocess.DEVNULL, timeout=timeout, env=env).returncode
        except subprocess.TimeoutExpired:
            code = 124
        out.seek(0)
        return code, out.read()


def answers(output):
    result = {}
    for line in output.decode("utf-8", "replace").replace("\r", "").split("\n"):
        if "\t" in line:
            case, answer = line.split("\t", 1)
            result[case] = answer
    return result


def load_deviations(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"\|\s*`([^`]+)`\s*\|", line)
            if m:
                rows.append(m.group(1))
    return rows


def listed(case, deviations):
    return any(case == d or (d.endswith("*") and case.startswith(d[:-1])) for d in deviations)


MESSAGE = re.compile(r"^(reg: |ERROR: |The operation completed successfully)")


def reg_answer(code, output, encoding):
    """The exit code and the output lines that are not messages (messages are worded freely)."""
    lines = output.decode(encoding, "replace").replace("\r", "").split("\n")
    kept = [l.rstrip() for l in lines if not MESSAGE.match(l)]
    while kept and not kept[-1]:
        kept.pop()
    return "rc=%d %s" % (code, "|".join(kept))


def reg_messages(output, encoding):
    """The message lines alone: not compared, shown with a difference to explain it."""
    lines = output.decode(encoding, "replace").replace("\r", "").split("\n")
    return " ".join(l.rstrip() for l in lines if MESSAGE.match(l))


def reg_file_meaning(data):
    """An exported registry file by its meaning: each key with its values sorted, strings and
    the texts of hex(2) / hex(7) decoded. Windows' reg writes version 5 files (UTF-16, texts as
    UTF-16 bytes), REGEDIT4 files are code page 936."""
    if data is None:
        return "<no file>"
    unicode = data.startswith(b"\xff\xfe")
    text = data.decode("utf-16") if unicode else data.decode("gbk", "replace")
    text = re.sub(r"\\\r?\n\s*", "", text.replace("\r\n", "\n"))
    keys, current = [], None
    for line in text.split("\n"):
        line = line.strip()
        if line.startswith("["):
            current = [line]
            keys.append(current)
        elif current is not None and "=" in line:
            name, value = line.split("=", 1)
            m = re.match(r"hex\(([27])\):(.*)", value)
            if m:
                raw = bytes(int(b, 16) for b in m.group(2).split(",") if b)
                decoded = raw.decode("utf-16-le" if unicode else "gbk", "replace")
                value = "text(%s):%s" % (m.group(1), decoded.replace("\0", "\\0"))
            elif value.startswith("hex"):
                value = value.lower()
            current.append(name + "=" + value)
    return "|".join(k[0] + "{" + ",".join(sorted(k[1:])) + "}" for k in keys)


def load_reg_cases(path):
    cases = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            case, args = line.split("\t", 1)
            # Windows command lines keep backslashes: split on blanks and double quotes only.
            cases.append(("reg.cmd." + case, args, shlex.split(args.replace("\\", "\\\\"))))
    return cases


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--wine", required=True, help="command prefix that runs a Windows program")
    p.add_argument("--probe-exe", required=True, help="the probe for Wine (a Windows path)")
    p.add_argument("--probe", required=True, help="the probe built on the platform layer")
    p.add_argument("--winsim", required=True)
    p.add_argument("--machine", required=True, help="a fresh machine for the platform side")
    p.add_argument("--wine-drive-c", required=True, help="the host folder of Wine's drive C:")
    p.add_argument("--deviations", required=True)
    p.add_argument("--reg-cases", required=True)
    p.add_argument("--timeout", type=float, default=120)
    p.add_argument("--out", help="folder for both sides' answers")
    a = p.parse_args()

    wine = shlex.split(a.wine)
    deviations = load_deviations(a.deviations)
    env = dict(os.environ, WINSIM_MACHINE=a.machine)
    theirs, ours = {}, {}
    said = {}  # reg case -> (Wine's messages, ours)
    timings = {"wine": 0.0, "ours": 0.0}
    failures = []

    for area in AREAS:
        start = time.monotonic()
        code, out = run(wine + [a.probe_exe, area], a.timeout)
        timings["wine"] += time.monotonic() - start
        if code != 0:
            failures.append("the probe for Wine failed on %s (exit code %d)" % (area, code))
        theirs.update(answers(out))
        start = time.monotonic()
        code, out = run([a.probe, area], a.timeout, env=env)
        timings["ours"] += time.monotonic() - start
        if code != 0:
            failures.append("the probe on the platform failed on %s (exit code %d)" % (area, code))
        ours.update(answers(out))

    # An export's FILE is C:\anzreg.reg for Wine and a host file for winsim.
    wine_file = os.path.join(a.wine_drive_c, "anzreg.reg")
    our_file = os.path.join(a.machine, "anzreg.reg")
    for case, line, args in load_reg_cases(a.reg_cases):
        op, rest = args[0], args[1:]
        for f in (wine_file, our_file):
            if os.path.exists(f):
                os.remove(f)
        start = time.monotonic()
        # Wine gets the command line in code page 936 through the probe, not as host arguments:
        # how the host's locale converts arguments is not what is compared.
        line = "reg.exe " + line.replace("FILE", "C:\\anzreg.reg")
        code, out = run(wine + [a.probe_exe, "--run", line.encode("gbk").hex()], 30)
        timings["wine"] += time.monotonic() - start
        theirs[case] = reg_answer(code, out, "gbk")  # reg writes code page 936 into a pipe
        their_messages = reg_messages(out, "gbk")
        start = time.monotonic()
        code, out = run([a.winsim, "reg", op, a.machine] + [x.replace("FILE", our_file) for x in rest], 30)
        timings["ours"] += time.monotonic() - start
        ours[case] = reg_answer(code, out, "utf-8")
        said[case] = (their_messages, reg_messages(out, "utf-8"))
        if op.lower() == "export":
            read = lambda f: open(f, "rb").read() if os.path.exists(f) else None
            theirs[case] += " file=" + reg_file_meaning(read(wine_file))
            ours[case] += " file=" + reg_file_meaning(read(our_file))

    agree, known, unlisted, stale = [], [], [], []
    for case in sorted(set(theirs) | set(ours), key=lambda c: c):
        w, o = theirs.get(case, "<no answer>"), ours.get(case, "<no answer>")
        if w == o:
            agree.append(case)
            if case in deviations:
                stale.append(case)
        elif listed(case, deviations):
            known.append((case, w, o))
        else:
            unlisted.append((case, w, o))

    if a.out:
        os.makedirs(a.out, exist_ok=True)
        for name, table in (("wine.txt", theirs), ("ours.txt", ours)):
            with open(os.path.join(a.out, name), "w", encoding="utf-8") as f:
                for case in sorted(table):
                    f.write("%s\t%s\n" % (case, table[case]))

    for case, w, o in known:
        print("known deviation  %s\n  wine: %s\n  ours: %s" % (case, w, o))
    for case in stale:
        print("note: %s is listed as a deviation but agrees now" % case)
    for case, w, o in unlisted:
        print("DIFFERENT        %s\n  wine: %s\n  ours: %s" % (case, w, o))
        if case in said:
            print("  wine said: %s\n  we said: %s" % said[case])
    for f in failures:
        print("FAILED: " + f)
    print("conformance: %d cases, %d agree, %d known deviations, %d unlisted differences"
          % (len(agree) + len(known) + len(unlisted), len(agree), len(known), len(unlisted)))
    print("conformance: time on Wine %.1f s, on the platform %.1f s"
          % (timings["wine"], timings["ours"]))
    return 1 if unlisted or failures else 0


if __name__ == "__main__":
    sys.exit(main())
