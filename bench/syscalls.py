#!/usr/bin/env python3
"""System calls counted by strace: the same on every run, like instructions.

    syscalls.py path/to/quillzap path/to/floor [path/to/same-work-floor]

Rows: the start (to the first prompt, then SIGTERM, which ends each program),
and each letter typed there, each after the echo of the one before; then the
calls one key makes, in order, from the call after one echo to the next echo.
With QZ_FIGURES set, the per-key count is appended there for bench/summary.py."""
import os
import re
import signal
import sys
import tempfile
import time

from pty_run import read_until, spawn

KEYS = "abcdefghijklmnopqrst"


def traced(program, cwd, keys):
    """The strace lines of one run of program that takes keys at its first prompt."""
    out = os.path.join(cwd, "strace.out")
    pid, fd = spawn(["strace", "-f", "-qq", "-s", "16", "-o", out, program], cwd)
    try:
        if b"Enter" not in read_until(fd, time.monotonic() + 30, b"Enter"):
            raise RuntimeError("no prompt from " + program)
        read_until(fd, time.monotonic() + 0.3)
        for k in keys:
            os.write(fd, k.encode())
            read_until(fd, time.monotonic() + 5, k.encode())
        read_until(fd, time.monotonic() + 0.3)
        # strace holds fatal signals back: the signal goes to the program it runs.
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            for child in f.read().split():
                os.kill(int(child), signal.SIGTERM)
        read_until(fd, time.monotonic() + 30, b"\0never")
    finally:
        os.waitpid(pid, 0)
        os.close(fd)
    with open(out) as f:
        lines = [l for l in f if not l.split(None, 1)[-1].startswith(("+++", "---"))]
    os.unlink(out)
    return lines


def call_name(line):
    m = re.match(r"\d+\s+(\w+)\(", line)
    return m.group(1) if m else None


def one_key(lines):
    """The calls between the echo of the tenth key and that of the eleventh."""
    echoes = [i for i, l in enumerate(lines) if re.search(r'write\(\d+, "%s"' % KEYS[9], l)]
    nexts = [i for i, l in enumerate(lines) if re.search(r'write\(\d+, "%s"' % KEYS[10], l)]
    if not echoes or not nexts:
        return []
    return [call_name(l) for l in lines[echoes[0] + 1:nexts[0] + 1] if call_name(l)]


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: syscalls.py path/to/quillzap path/to/floor [path/to/same-work-floor]")
    programs = [("quillzap", os.path.realpath(sys.argv[1])), ("raw floor", os.path.realpath(sys.argv[2]))]
    if len(sys.argv) > 3:
        programs.append(("same-work floor", os.path.realpath(sys.argv[3])))
    rows = {}
    with tempfile.TemporaryDirectory(prefix="qz-strace-") as d:
        for name, path in programs:
            start = traced(path, d, "")
            typed = traced(path, d, KEYS)
            rows[name] = (len(start), (len(typed) - len(start)) / len(KEYS), one_key(typed))
    print("strace -f; a pty, TERM=xterm-256color, C.UTF-8; the same on every run\n")
    print("| system calls | " + " | ".join(n for n, _ in programs) + " |")
    print("|---|" + "---|" * len(programs))
    print("| start, to the first prompt and a SIGTERM | " + " | ".join(str(rows[n][0]) for n, _ in programs) + " |")
    print("| each key typed at the first prompt | " + " | ".join("%.1f" % rows[n][1] for n, _ in programs) + " |")
    print("| the calls of one key | " + " | ".join(", ".join(rows[n][2]) for n, _ in programs) + " |")
    figures = os.environ.get("QZ_FIGURES")
    if figures:
        with open(figures, "a") as f:
            for n, _ in programs:
                f.write("syscalls|%s|start|%d\n" % (n, rows[n][0]))
                f.write("syscalls|%s|per_key|%g\n" % (n, rows[n][1]))


if __name__ == "__main__":
    main()
