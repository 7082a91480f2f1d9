#!/usr/bin/env python3
"""The working set of one key: the cache lines (64 bytes) and pages (4 KiB) of
code and of data that a program touches for a letter or a Backspace typed at
its prompt, from every address valgrind's lackey traces. Keys typed back to
back find these lines in the caches; after a pause they are cache and TLB
misses again, which is what CPU per key after a pause (pty_bench) pays for.

    working_set.py LABEL=PATH@SYMBOL...

SYMBOL is a function that runs once at the start of each key's work (the wait
for the next key); the trace is cut where it starts. Medians over 20 keys."""
import os
import statistics
import subprocess
import sys
import tempfile
import time

from pty_run import read_until, spawn

KEYS = 22
CONFIG_ITEMS = b"ID\r\nPW\r\n555\r\nexit\r\nC:\\\r\n"


def symbol_offset(exe, name):
    out = subprocess.run(["nm", "-C", "--defined-only", exe], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3 and parts[2] == name:
            return int(parts[0], 16)
    raise SystemExit("working_set.py: no symbol %s in %s" % (name, exe))


def trace(exe, d):
    """Runs exe under lackey in a pty, types KEYS keys at its prompt; returns the trace file."""
    log = os.path.join(d, "lackey.out")
    pid, fd = spawn(["valgrind", "--tool=lackey", "--trace-mem=yes", "--log-file=" + log, exe], d)
    try:
        if b"for this file:" not in read_until(fd, time.monotonic() + 120, b"for this file:"):
            raise SystemExit("working_set.py: no prompt from " + exe)
        read_until(fd, time.monotonic() + 1)
        for i in range(KEYS):
            os.write(fd, b"a" if i % 2 == 0 else b"\x7f")
            read_until(fd, time.monotonic() + 2)
        os.kill(pid, 15)
        read_until(fd, time.monotonic() + 60, b"\0never")
    finally:
        os.waitpid(pid, 0)
        os.close(fd)
    return log


def per_key(log, offset, entry):
    """Lines and pages of code and data of each key, the trace cut at the marker.
    The program's load address is the one at which the marker runs once a key."""
    addrs = []
    with open(log) as f:
        for line in f:
            if len(line) > 3 and line[0] in "I SLM":
                kind = "I" if line[0] == "I" else "D"
                try:
                    addrs.append((kind, int(line[3:].split(",")[0], 16)))
                except ValueError:
                    pass
    counts = {}
    ran = set()
    for kind, a in addrs:
        if kind == "I":
            ran.add(a)
            if (a - offset) % 4096 == 0:
                counts[a] = counts.get(a, 0) + 1
    # The load address is one at which the marker ran once a key and the
    # program's entry point ran too; of several (functions a page apart that
    # each run once a key), the lowest, where the marker itself lies.
    markers = [a for a, n in counts.items() if KEYS - 1 <= n <= KEYS + 3 and a - offset + entry in ran]
    if not markers:
        raise SystemExit("working_set.py: the marker never ran once a key")
    marker = min(markers)
    keys, cur = [], None
    for kind, a in addrs:
        if kind == "I" and a == marker:
            cur = {"I": set(), "D": set()}
            keys.append(cur)
        if cur is not None:
            cur[kind].add(a)
    rows = []
    for k in keys[2:-1]:  # the first keys warm up; the last one ends with the signal
        rows.append((len({a >> 6 for a in k["I"]}), len({a >> 12 for a in k["I"]}),
                     len({a >> 6 for a in k["D"]}), len({a >> 12 for a in k["D"]})))
    return [statistics.median(r[i] for r in rows) for i in range(4)], len(rows)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    print("valgrind --tool=lackey; a pty, TERM=xterm-256color, C.UTF-8; a letter and a Backspace in turn; "
          "the same on every run\n")
    print("| program | code lines | code pages | data lines | data pages | keys |\n|---|---|---|---|---|---|")
    for arg in sys.argv[1:]:
        label, rest = arg.split("=", 1)
        path, symbol = rest.split("@", 1)
        exe = os.path.realpath(path)
        with tempfile.TemporaryDirectory(prefix="qz-ws-") as d:
            with open(os.path.join(d, "QUILLZAP.CFG"), "wb") as f:
                f.write(CONFIG_ITEMS)
            (il, ip, dl, dp), n = per_key(trace(exe, d), symbol_offset(exe, symbol), symbol_offset(exe, "_start"))
        print("| %s | %.0f | %.0f | %.0f | %.0f | %d |" % (label, il, ip, dl, dp, n))


if __name__ == "__main__":
    main()
