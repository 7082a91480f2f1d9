"""What the pty benchmarks share: a program started in a pseudo-terminal and
its output read with a deadline, so a program that hangs cannot hang the run."""
import os
import pty
import select
import time


def spawn(argv, cwd):
    """Starts argv in a new pseudo-terminal (of no size set: 80x25 is taken), in
    cwd, with TERM=xterm-256color and C.UTF-8; returns its pid and the terminal."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.environ["TERM"] = "xterm-256color"
        os.environ["LC_ALL"] = "C.UTF-8"
        os.execvp(argv[0], argv)
    return pid, fd


def read_until(fd, deadline, wanted=None):
    """What the terminal shows until the deadline, until wanted is in it, or (with
    no wanted) until 0.2 s pass with nothing new."""
    got = b""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.2)
        if not ready:
            if wanted is None:
                return got
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return got
        if not chunk:
            return got
        got += chunk
        if wanted is not None and wanted in got:
            return got
    return got
