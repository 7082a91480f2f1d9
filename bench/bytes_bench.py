#!/usr/bin/python3
"""Bytes a terminal receives for each editing key at a prompt: quillzap beside
bash `read -e`, whiptail and dialog, each in an 80x25 pty with the same TERM.
Bytes are the same on every run, so one run of each is the figure.

Every program is started afresh for each action, given the same reply and
cursor position by the keys in the table's setup, and then sent the one key
whose bytes are counted. quillzap's screen after the key is rendered by an
independent terminal emulator (pyte) and checked against the reply and the
cursor the editor must show: a row that does not match fails the run.

    bench/bytes_bench.py path/to/quillzap [TERM]
"""
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import sys
import tempfile
import termios
import time

import pyte

PROMPT = "Enter Download Directory for this file: "
REPLY = "abc def ghi"

# Keys as an xterm-like terminal sends them; the cursor keys follow the
# application-cursor mode (DECCKM) the program last set.
def key(name, app_cursor):
    ss3 = "\x1bO" if app_cursor else "\x1b["
    return {
        "bs": "\x7f",
        "del": "\x1b[3~",
        "ins": "\x1b[2~",
        "left": ss3 + "D",
        "right": ss3 + "C",
        "home": ss3 + "H",
        "end": ss3 + "F",
        "cleft": "\x1b[1;5D",
        "cright": "\x1b[1;5C",
        "cend": "\x1b[1;5F",
        "tab": "\t",
        "esc": "\x1b",
    }.get(name, name)


# (action, setup keys after typing REPLY, key, quillzap's reply and cursor index after it)
ACTIONS = [
    ("a letter at the end", [], "x", REPLY + "x", 12),
    ("Backspace at the end", [], "bs", REPLY[:-1], 10),
    ("Backspace mid-reply", ["left"] * 4, "bs", "abc de ghi", 6),
    ("Del mid-reply", ["left"] * 4, "del", "abc defghi", 7),
    ("Left", [], "left", REPLY, 10),
    ("Right mid-reply", ["left"] * 4, "right", REPLY, 8),
    ("Home", [], "home", REPLY, 0),
    ("End", ["home"], "end", REPLY, 11),
    ("Ctrl-Left", [], "cleft", REPLY, 8),
    ("Ctrl-Right", ["home"], "cright", REPLY, 4),
    ("Ins", ["left"] * 4, "ins", REPLY, 7),
    ("a letter mid-reply, insert mode", ["left"] * 4, "x", "abc defx ghi", 8),
    ("a letter mid-reply, overwrite mode", ["left"] * 4, "x", "abc defxghi", 8),
    ("Tab at the end", [], "tab", REPLY + "     ", 16),
    ("Esc", ["left"] * 4, "esc", "", 0),
    # Ctrl-K is the peers' erase to the end.
    ("erasing to the end mid-reply: Ctrl-End, the peers' Ctrl-K", ["left"] * 4, {"quillzap": "cend", "*": "\x0b"},
     "abc def", 7),
    # bash's Esc only begins a key sequence; Ctrl-U is its way to erase what is typed.
    ("erasing the reply from its end: Esc, the peers' Ctrl-U", [], {"quillzap": "esc", "*": "\x15"}, "", 0),
]


def programs(quillzap):
    progs = [("quillzap", [quillzap]), ("bash read -e", ["bash", "--norc", "--noprofile", "-c", "read -e -p '%s'" % PROMPT])]
    if shutil.which("whiptail"):
        progs.append(("whiptail", ["whiptail", "--inputbox", PROMPT, "8", "60"]))
    if shutil.which("dialog"):
        progs.append(("dialog", ["dialog", "--inputbox", PROMPT, "8", "60"]))
    return progs


class Session:
    def __init__(self, argv, term, cwd):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": term, "LANG": "C.UTF-8",
                   "LC_ALL": "C.UTF-8", "HOME": cwd, "INPUTRC": "/dev/null"}
            os.execvpe(argv[0], argv, env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.seen = b""

    def drain(self, quiet=0.15, limit=3.0):
        out = b""
        end = time.monotonic() + limit
        while time.monotonic() < end:
            ready, _, _ = select.select([self.fd], [], [], quiet)
            if not ready:
                break
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
        self.seen += out
        return out

    def app_cursor(self):
        return self.seen.rfind(b"\x1b[?1h") > self.seen.rfind(b"\x1b[?1l")

    def send(self, name):
        os.write(self.fd, key(name, self.app_cursor()).encode())

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def check_screen(history, reply, cursor, action):
    """quillzap's row 1 and cursor, as an emulator shows them from every byte sent."""
    screen = pyte.Screen(80, 25)
    stream = pyte.ByteStream(screen)
    stream.feed(history)
    want = (PROMPT + reply).ljust(80)
    got = screen.display[0]
    place = (screen.cursor.y, screen.cursor.x)
    if got != want or place != (0, len(PROMPT) + cursor):
        sys.exit("bytes_bench: after %s the screen shows %r, cursor %s; the editor holds %r, cursor %d"
                 % (action, got.rstrip(), place, reply, cursor))


def measure(name, argv, term, action, setup, k, reply, cursor):
    with tempfile.TemporaryDirectory(prefix="qz-bytes-") as cwd:
        s = Session(argv, term, cwd)
        try:
            s.drain(0.4)
            os.write(s.fd, REPLY.encode())
            s.drain()
            for step in setup:
                s.send(step)
                s.drain()
            if name == "quillzap" and "insert mode" in action:
                s.send("ins")
                s.drain()
            if name != "quillzap" and "overwrite mode" in action:
                return None  # the peers start in insert mode and have no overwrite toggle in common
            if isinstance(k, dict):
                k = k.get(name, k["*"])
            s.send(k)
            got = s.drain(0.4 if k == "esc" else 0.15)
            if name == "quillzap":
                check_screen(s.seen, reply, cursor, action)
            return got
        finally:
            s.close()


def next_prompt(quillzap, term):
    """quillzap alone: Enter on a name at choice 4, which blanks the prompt row and asks again."""
    with tempfile.TemporaryDirectory(prefix="qz-bytes-") as cwd:
        with open(os.path.join(cwd, "QUILLZAP.CFG"), "wb") as f:
            f.write(b"ID\r\nPW\r\n555\r\nexit\r\nC:\\\r\n")
        s = Session([quillzap], term, cwd)
        try:
            s.drain(0.4)
            for keys in ("d\r", "1", "bench\r", "4", "f000001.zip"):
                os.write(s.fd, keys.encode())
                s.drain()
            os.write(s.fd, b"\r")
            got = s.drain()
            screen = pyte.Screen(80, 25)
            pyte.ByteStream(screen).feed(s.seen)
            want = "    Enter Filename to Download:"
            if screen.display[21].rstrip() != want:
                sys.exit("bytes_bench: the next prompt shows %r, not %r" % (screen.display[21].rstrip(), want))
            return got
        finally:
            s.close()


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: bytes_bench.py path/to/quillzap [TERM]")
    quillzap = os.path.realpath(sys.argv[1])
    term = sys.argv[2] if len(sys.argv) > 2 else "xterm-256color"
    progs = programs(quillzap)
    rows = []
    for action, setup, k, reply, cursor in ACTIONS:
        rows.append((action, [measure(n, a, term, action, setup, k, reply, cursor) for n, a in progs]))
    print("Bytes sent for one key, 80x25 pty, TERM=%s, C.UTF-8; the reply is \"%s\" and \"mid-reply\" is"
          " four Left presses from its end. quillzap's screen after each key is checked by an emulator (pyte)."
          % (term, REPLY))
    print()
    print("| action | " + " | ".join(n for n, _ in progs) + " |")
    print("|---|" + "---|" * len(progs))
    for action, got in rows:
        cells = ["n/a" if g is None else str(len(g)) for g in got]
        print("| %s | %s |" % (action, " | ".join(cells)))
    leaving = next_prompt(quillzap, term)
    print()
    print("Leaving a prompt for the next, quillzap alone: Enter on the name f000001.zip at choice 4, after"
          " which the prompt row is blanked and the next name asked for, %d bytes: `%s`."
          % (len(leaving), repr(leaving.decode("utf-8", "replace"))[1:-1]))
    print()
    print("The bytes themselves:")
    print()
    for action, got in rows:
        shown = ["n/a" if g is None else repr(g.decode("utf-8", "replace"))[1:-1] for g in got]
        print("- %s: %s" % (action, "; ".join("%s `%s`" % (n, b) for (n, _), b in zip(progs, shown))))


if __name__ == "__main__":
    main()
