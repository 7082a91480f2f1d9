#!/usr/bin/env python3
"""Instructions counted by valgrind (callgrind): the same on every run, so a
change shows even on a busy machine, where times are noisy.

    instructions.py path/to/quillzap path/to/floor

Rows: the start (to the first prompt, then SIGTERM), each key typed there (a
letter and a Backspace, each echoed before the next), each name at choice 4 of
a redirected run, and each MiB of blanks before the items of QUILLZAP.CFG. The
raw floor takes the first two rows too. Each per-item figure is the difference
of two runs, divided by what was added, so the start cancels out. The start is
then split by the object whose own code ran (the dynamic loader, libtinfo,
libc, the program). With QZ_FIGURES set, the per-name count is appended there
for bench/summary.py."""
import collections
import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import time

from pty_run import read_until, spawn

CONFIG_ITEMS = b"ID\r\nPW\r\n555\r\nexit\r\nC:\\\r\n"


def self_by_object(path):
    """Instructions by the object whose own code ran them (calls excluded), from a callgrind file."""
    names = {}
    cost = collections.Counter()
    ob, skip = "?", False

    def resolve(value):
        m = re.match(r"\((\d+)\)(?: (.*))?", value)
        if not m:
            return value
        if m.group(2):
            names[m.group(1)] = m.group(2)
        return names.get(m.group(1), value)

    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("ob="):
                ob = resolve(line[3:])
            elif line.startswith("cob="):
                resolve(line[4:])
            elif line.startswith("calls="):
                skip = True  # the next line is the call's inclusive cost
            elif line and (line[0].isdigit() or line[0] in "+-*"):
                if skip:
                    skip = False
                    continue
                parts = line.split()
                if len(parts) > 1:
                    cost[ob] += int(parts[1])
    return cost


SPLITS = {}


def counted(argv, cwd, stdin=None, keys=0):
    """Instructions of one run of argv under callgrind."""
    out = os.path.join(cwd, "callgrind.out")
    cmd = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + argv
    if keys is None:
        with open(stdin, "rb") as f:
            subprocess.run(cmd, cwd=cwd, stdin=f, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    else:
        in_pty(cmd, cwd, keys)
    with open(out) as f:
        total = re.search(r"^(?:summary|totals): (\d+)", f.read(), re.M)
    SPLITS[(argv[0], stdin, keys)] = self_by_object(out)
    os.unlink(out)
    return int(total.group(1))


def in_pty(cmd, cwd, pairs):
    """Runs cmd in a pseudo-terminal (of no size set: 80x25 is taken), types pairs of a letter and a
    Backspace at the first prompt, each after the echo of the one before, then
    ends it with SIGTERM."""
    pid, fd = spawn(cmd, cwd)
    try:
        if not read_until(fd, time.monotonic() + 60, b"Enter").count(b"Enter"):
            raise RuntimeError("no prompt from " + cmd[-1])
        read_until(fd, time.monotonic() + 0.3)
        for _ in range(pairs):
            for key in (b"a", b"\x7f"):
                os.write(fd, key)
                ready, _, _ = select.select([fd], [], [], 10)
                if ready:
                    os.read(fd, 65536)
        read_until(fd, time.monotonic() + 0.3)
        os.kill(pid, signal.SIGTERM)
        read_until(fd, time.monotonic() + 60, b"\0never")
    finally:
        os.waitpid(pid, 0)
        os.close(fd)


def download_input(path, names):
    with open(path, "wb") as f:
        f.write(b"d\n1bench\n4")
        for i in range(1, names + 1):
            f.write(b"f%06d.zip\n" % i)
        f.write(b"\n5")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: instructions.py path/to/quillzap path/to/floor")
    quillzap, floor = (os.path.realpath(p) for p in sys.argv[1:])
    keys = 500  # pairs: 1000 keys
    names = 10000
    mib = 10
    rows = []
    with tempfile.TemporaryDirectory(prefix="qz-instr-") as d:
        with open(os.path.join(d, "QUILLZAP.CFG"), "wb") as f:
            f.write(CONFIG_ITEMS)
        start = {p: counted([p], d, keys=0) for p in (quillzap, floor)}
        typed = {p: counted([p], d, keys=keys) for p in (quillzap, floor)}
        rows.append(("start, to the first prompt and a SIGTERM", start[quillzap], start[floor]))
        rows.append(("each key typed at the first prompt", (typed[quillzap] - start[quillzap]) / (2 * keys),
                     (typed[floor] - start[floor]) / (2 * keys)))
        none, many = os.path.join(d, "none"), os.path.join(d, "many")
        download_input(none, 0)
        download_input(many, names)
        few = counted([quillzap], d, stdin=none, keys=None)
        lots = counted([quillzap], d, stdin=many, keys=None)
        rows.append(("each name at choice 4, redirected", (lots - few) / names, None))
        plain = counted([quillzap], d, stdin=none, keys=None)
        with open(os.path.join(d, "QUILLZAP.CFG"), "wb") as f:
            f.write(b" " * (mib << 20) + CONFIG_ITEMS)
        padded = counted([quillzap], d, stdin=none, keys=None)
        rows.append(("each MiB of blanks before the items of QUILLZAP.CFG", (padded - plain) / mib, None))
    print("valgrind --tool=callgrind; a pty, TERM=xterm-256color, C.UTF-8; the same on every run\n")
    print("| instructions | quillzap | raw floor | ratio |\n|---|---|---|---|")
    for title, ours, theirs in rows:
        if theirs:
            print(f"| {title} | {ours:,.0f} | {theirs:,.0f} | {ours / theirs:.1f} |")
        else:
            print(f"| {title} | {ours:,.0f} | | |")
    split = SPLITS[(quillzap, None, 0)]
    total = sum(split.values())
    print("\nThe start (the first row), by the object whose own code ran the instructions:\n")
    print("| object | instructions | share |\n|---|---|---|")
    for obj, n in split.most_common():
        if n * 1000 >= total:
            name = "quillzap itself" if obj == quillzap else os.path.basename(obj)
            print(f"| {name} | {n:,} | {100.0 * n / total:.0f}% |")
    figures = os.environ.get("QZ_FIGURES")
    if figures:
        with open(figures, "a") as f:
            f.write("instructions|per_name|%g\n" % rows[2][1])
            f.write("instructions|start|%g\n" % rows[0][1])
            f.write("instructions|per_key|%g\n" % rows[1][1])


if __name__ == "__main__":
    main()
