# What the end-to-end tests that drive the program in a pseudo-terminal of
# their own share: the start, reads that end by a deadline, a terminal that
# stops reading, and the wait for the end. Every wait here has a deadline.
import fcntl, os, pty, select, signal, struct, termios, time


def start(argv, env=None, size=None):
    """Starts argv in a new pseudo-terminal with TERM=xterm-256color (and env),
    once the terminal's own modes are saved and its size (rows, columns) set,
    when given: returns the pid, the terminal and those modes. The variables that say what the terminal is besides TERM
    (VTE_VERSION, TMUX, STY) are the test's to give, never the caller's own."""
    go_read, go_write = os.pipe()
    pid, fd = pty.fork()
    if pid == 0:
        os.close(go_write)
        os.read(go_read, 1)
        os.environ["TERM"] = "xterm-256color"
        for name in ("VTE_VERSION", "TMUX", "STY"):
            os.environ.pop(name, None)
        os.environ.update(env or {})
        os.execv(argv[0], argv)
    os.close(go_read)
    before = termios.tcgetattr(fd)
    if size is not None:
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", size[0], size[1], 0, 0))
    os.write(go_write, b"g")
    os.close(go_write)
    return pid, fd, before


def read_for(fd, seconds, until=None):
    """What the terminal shows for that long, or until it shows until."""
    seen, end = b"", time.time() + seconds
    while time.time() < end and (until is None or until not in seen):
        if select.select([fd], [], [], 0.02)[0]:
            try:
                seen += os.read(fd, 65536)
            except OSError:
                break
    return seen


def wait_for(fd, text, seconds):
    return text in read_for(fd, seconds, text)


def unread(fd):
    """The bytes the program wrote that the terminal has not read."""
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def freeze(fd, settle=0.5):
    """Stops reading: each new size draws the whole screen again, until the
    terminal's buffer is full and the program's writes wait. Returns the bytes
    waiting once settle seconds have passed."""
    for i in range(2000):
        rows, cols = (25, 80) if i % 2 else (30, 100)
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        time.sleep(0.001)
    time.sleep(settle)
    return unread(fd)


def reap(pid, seconds=5):
    """The signal that ended pid, -1 for an exit, or None when it was still
    running after that long (it is then killed)."""
    end = time.time() + seconds
    while time.time() < end:
        p, st = os.waitpid(pid, os.WNOHANG)
        if p == pid:
            return os.WTERMSIG(st) if os.WIFSIGNALED(st) else -1
        time.sleep(0.01)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    return None
