"""A small job-control shell for the end-to-end tests.

The program runs as a job: in a process group of its own, in the foreground of
a real controlling pseudo-terminal whose session this shell leads. The shell
is also the terminal's emulator: it reads what the program writes, records
it, and can stop reading. Stops are real (SIGTSTP sent, or SIGTTIN/SIGTTOU
raised by the kernel when the job touches a terminal it does not own), seen
with waitpid(WUNTRACED); at each stop the shell takes the terminal back
(tcsetpgrp), reads what the terminal holds (a frozen one too, as an
emulator that catches up while the job is stopped), and records the terminal's modes
and state; fg gives it back and sends SIGCONT to the group. Every wait has a
deadline, and the job is killed and reaped when the shell ends.

As a command (prints one JSON report on standard output):

    job_shell.py [--cwd DIR] [--env NAME=VALUE]... [--fg-after SECONDS]
                 [--nofile N] PROGRAM [ARG...] -- STEP...

Steps, in order (TEXT takes Python escapes: \\r, \\x1b, ...):

    wait=TEXT       until the terminal has shown TEXT since the start (10 s)
    file=PATH:TEXT  until the file PATH (from the job's directory) holds TEXT (10 s)
    type=TEXT       the keys TEXT, typed at the terminal
    sleep=SECONDS   the shell looks on for that long
    signal=NAME     kill(2) of the job's process by NAME (TSTP, TERM, ...)
    stop            until the job has stopped (10 s); a stop that came during
                    an earlier step, and no earlier stop step saw, counts
    fg=SECONDS      after that delay, the job gets the terminal and SIGCONT
    take            the shell takes the terminal while the job runs, as bg
                    leaves it: the job's next touch of the terminal stops it
    freeze          the terminal takes no more output: its buffer is filled
                    (with '.' written to the terminal's own side) and no
                    longer read
    thaw            the terminal reads again
    hangup          the terminal closes: its master side is closed, and the
                    shell sends SIGHUP (and SIGCONT to a stopped job), as an
                    interactive shell does when its terminal goes away
    end=SECONDS     until the job has ended, at most SECONDS; a job still
                    there then is killed (and reported as "killed")

--fg-after answers every stop with fg after that delay, whatever step runs;
--nofile starts the job with that many descriptors at most (RLIMIT_NOFILE).

The report: {"stops": [STOP...], "end": END, "seconds": S, "cpu": C,
"shown": TEXT, "frozen_bytes": N, "cursor_shown": bool, "keypad_off": bool,
"modes_as_before": bool} (the last three as the job left the terminal) where STOP is {"signal": "SIGTSTP", "icanon": bool, "echo":
bool, "modes_as_before": bool, "cursor_shown": bool, "keypad_off": bool,
"bytes": TEXT, "after_fg": TEXT}: the local modes at the stop, whether the
terminal's modes are those it had before the job started, the terminal's
cursor and keypad as the bytes so far left them (xterm's civis/cnorm and
smkx/rmkx, as TERM=xterm-256color), the bytes the job wrote since the last
stop or fg, and those it wrote after the fg that followed (up to the next
event). END is {"exit": N}, {"signal": "SIGHUP"}, or "killed"; S is the time
from the last signal or hangup step to the end (or from the start); C the
job's CPU seconds (user and system) when it ended (or was killed); N how
many bytes the terminal took at the last freeze before it was full. TEXT is the bytes as
latin-1, as JSON escapes them.

From Python: JobShell(argv, cwd=None, env=None, fg_after=None, nofile=None) with the
methods named like the steps (wait_for, wait_file, type, sleep, signal, wait_stop, fg,
take, freeze, thaw, hangup, wait_end) and report(); close() kills what is left.
The shell needs a session of its own: detach() gives it one (it forks when
the caller leads a process group) and must be called first.
"""
import fcntl, json, os, pty, resource, select, signal, sys, termios, time

# As TERM=xterm-256color draws them.
CIVIS, CNORM = b"\x1b[?25l", b"\x1b[?25h"
SMKX, RMKX = b"\x1b[?1h", b"\x1b[?1l"
DEADLINE = 10.0


def detach():
    """Makes this process the leader of a new session, so a terminal can be its
    controlling terminal. A process group leader cannot: it forks, and the
    parent waits for the child and ends with its status."""
    try:
        os.setsid()
        return
    except PermissionError:
        pass
    pid = os.fork()
    if pid == 0:
        os.setsid()
        return
    _, status = os.waitpid(pid, 0)
    os._exit(os.waitstatus_to_exitcode(status) & 0xFF)


def _last(seen, on, off):
    """True when off came after the last on (or neither came)."""
    return seen.rfind(off) >= seen.rfind(on)


def _text(data):
    return data.decode("latin-1")


class JobShell:
    def __init__(self, argv, cwd=None, env=None, fg_after=None, nofile=None):
        self.nofile = nofile
        for s in (signal.SIGTTOU, signal.SIGTTIN, signal.SIGTSTP, signal.SIGHUP):
            signal.signal(s, signal.SIG_IGN)
        self.master, self.slave = pty.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, b"\x19\x00\x50\x00\x00\x00\x00\x00")  # 25 x 80
        self.before = termios.tcgetattr(self.slave)
        self.fg_after = fg_after
        self.seen = b""  # everything the terminal showed
        self.since = b""  # since the last stop or fg
        self.stops = []
        self.stops_seen = 0  # by wait_stop
        self.end = None
        self.cpu = None
        self.frozen = False
        self.filler = -1
        self.modes_at_end = None
        self.frozen_bytes = 0  # what the terminal held when last frozen
        self.resume_at = None
        self.mark = time.time()
        self.pid = os.fork()
        if self.pid == 0:
            self._child(argv, cwd, env)
        try:
            os.setpgid(self.pid, self.pid)
        except OSError:
            pass  # the child did it first, or has already run on
        os.tcsetpgrp(self.slave, self.pid)

    def _child(self, argv, cwd, env):
        try:
            os.setpgid(0, 0)
            os.tcsetpgrp(self.slave, os.getpid())
            for s in range(1, signal.NSIG):
                try:
                    signal.signal(s, signal.SIG_DFL)
                except (OSError, ValueError):
                    pass
            signal.pthread_sigmask(signal.SIG_SETMASK, [])
            for fd in (0, 1, 2):
                os.dup2(self.slave, fd)
            os.closerange(3, 256)
            if self.nofile is not None:
                resource.setrlimit(resource.RLIMIT_NOFILE, (self.nofile, self.nofile))
            if cwd:
                os.chdir(cwd)
            environ = dict(os.environ, TERM="xterm-256color")
            environ.update(env or {})
            os.execve(argv[0], argv, environ)
        finally:
            os._exit(127)

    # What the shell does while it waits: read the terminal (unless frozen),
    # watch the job, answer stops.
    def _pump(self, seconds, done):
        end = time.time() + seconds
        while time.time() < end and not done():
            if self.end is not None:
                return
            readable = [] if self.frozen or self.master < 0 else [self.master]
            if select.select(readable, [], [], 0.01)[0]:
                self._read()
            self._watch()
            if self.resume_at is not None and time.time() >= self.resume_at:
                self._resume()

    def _read(self):
        try:
            data = os.read(self.master, 65536)
        except OSError:
            return
        self.seen += data
        self.since += data
        if self.stops and self.stops[-1].get("resumed"):
            self.stops[-1]["after_fg"] += _text(data)

    def _drain(self):
        """What the terminal holds, read now (as an emulator that catches up)."""
        while self.master >= 0 and select.select([self.master], [], [], 0.05)[0]:
            before = len(self.seen)
            self._read()
            if len(self.seen) == before:
                return

    def _watch(self):
        try:
            pid, status, usage = os.wait4(self.pid, os.WNOHANG | os.WUNTRACED)
        except ChildProcessError:
            return
        if pid != self.pid:
            return
        if os.WIFSTOPPED(status):
            self._stopped(os.WSTOPSIG(status))
        else:
            self.cpu = round(usage.ru_utime + usage.ru_stime, 3)
            self._ended(status)

    def _stopped(self, signo):
        if self.slave >= 0:
            os.tcsetpgrp(self.slave, os.getpgrp())
        self._drain()
        modes = termios.tcgetattr(self.slave) if self.slave >= 0 else self.before
        self.stops.append({
            "signal": signal.Signals(signo).name,
            "icanon": bool(modes[3] & termios.ICANON),
            "echo": bool(modes[3] & termios.ECHO),
            "modes_as_before": modes == self.before,
            "cursor_shown": _last(self.seen, CIVIS, CNORM),
            "keypad_off": _last(self.seen, SMKX, RMKX),
            "bytes": _text(self.since),
            "after_fg": "",
        })
        self.since = b""
        if self.fg_after is not None:
            self.resume_at = time.time() + self.fg_after

    def _ended(self, status):
        if os.WIFSIGNALED(status):
            self.end = {"signal": signal.Signals(os.WTERMSIG(status)).name}
        else:
            self.end = {"exit": os.WEXITSTATUS(status)}
        self.seconds = time.time() - self.mark
        self._drain()
        self.modes_at_end = termios.tcgetattr(self.slave) if self.slave >= 0 else None

    def _resume(self):
        self.resume_at = None
        if self.stops:
            self.stops[-1]["resumed"] = True
        self.since = b""
        if self.slave >= 0:
            os.tcsetpgrp(self.slave, self.pid)
        try:
            os.killpg(self.pid, signal.SIGCONT)
        except ProcessLookupError:
            pass

    def _cpu(self):
        try:
            with open("/proc/%d/stat" % self.pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        except (OSError, IndexError, ValueError):
            return None

    # The steps.
    def wait_for(self, text, seconds=DEADLINE):
        self._pump(seconds, lambda: text in self.seen)
        return text in self.seen

    def wait_file(self, path, text, seconds=DEADLINE):
        def holds():
            try:
                with open(path, "rb") as f:
                    return text in f.read()
            except OSError:
                return False
        self._pump(seconds, holds)
        return holds()

    def type(self, keys):
        os.write(self.master, keys)

    def sleep(self, seconds):
        self._pump(seconds, lambda: False)

    def signal(self, signo):
        self.mark = time.time()
        try:
            os.kill(self.pid, signo)
        except ProcessLookupError:
            pass  # it ended: the report says how

    def wait_stop(self, seconds=DEADLINE):
        """Until a stop that no earlier wait_stop saw (one that came during an
        earlier step counts)."""
        self._pump(seconds, lambda: len(self.stops) > self.stops_seen)
        seen = len(self.stops) > self.stops_seen
        self.stops_seen = len(self.stops)
        return seen

    def fg(self, delay=0.0):
        self.resume_at = time.time() + delay
        self._pump(delay + 1, lambda: self.resume_at is None)

    def take(self):
        os.tcsetpgrp(self.slave, os.getpgrp())

    def freeze(self):
        self._pump(0.2, lambda: False)  # what was written so far is shown
        self.frozen = True
        if self.filler < 0:
            self.filler = os.open(os.ttyname(self.slave), os.O_WRONLY | os.O_NOCTTY | os.O_NONBLOCK)
        # Full once a write finds no room at all. A write can be refused while
        # the job writes too (the terminal's lock): then it is tried again, in
        # smaller pieces, since a full terminal may still take a few bytes.
        piece, refused, end = 4096, 0, time.time() + DEADLINE
        self.frozen_bytes = 0
        while refused < 50 and time.time() < end:
            try:
                self.frozen_bytes += os.write(self.filler, b"." * piece)
                refused = 0
            except BlockingIOError:
                if not select.select([], [self.filler], [], 0.1)[1]:
                    break
                piece, refused = max(piece // 2, 1), refused + 1

    def thaw(self):
        self.frozen = False
        if self.filler >= 0:
            os.close(self.filler)
            self.filler = -1
        self._pump(0.05, lambda: False)

    def hangup(self):
        self.mark = time.time()
        os.close(self.master)
        self.master = -1
        if self.filler >= 0:
            os.close(self.filler)
            self.filler = -1
        os.close(self.slave)
        self.slave = -1
        for s in (signal.SIGHUP, signal.SIGCONT):
            try:
                os.killpg(self.pid, s)
            except ProcessLookupError:
                pass

    def wait_end(self, seconds=DEADLINE):
        self._pump(seconds, lambda: self.end is not None)
        if self.end is None:
            self.cpu = self._cpu()
            self.close()
            self.end = "killed"
            self.seconds = time.time() - self.mark
        return self.end

    def report(self):
        for stop in self.stops:
            stop.pop("resumed", None)
        return {
            "stops": self.stops,
            "end": self.end,
            "seconds": round(getattr(self, "seconds", 0.0), 3),
            "cpu": self.cpu,
            "frozen_bytes": self.frozen_bytes,
            "cursor_shown": _last(self.seen, CIVIS, CNORM),
            "keypad_off": _last(self.seen, SMKX, RMKX),
            "modes_as_before": self.modes_at_end == self.before,
            "shown": _text(self.seen),
        }

    def close(self):
        """Kills and reaps the job, if it is still there; closes the terminal."""
        if self.end is None:
            try:
                os.killpg(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            try:
                os.waitpid(self.pid, 0)
            except ChildProcessError:
                pass
        for fd in (self.filler, self.master, self.slave):
            if fd >= 0:
                os.close(fd)
        self.filler = self.master = self.slave = -1


def _keys(text):
    return text.encode("latin-1").decode("unicode_escape").encode("latin-1")


def run(argv, steps, cwd=None, env=None, fg_after=None, nofile=None):
    """Runs the steps (as the command line names them) and returns the report."""
    js = JobShell(argv, cwd, env, fg_after, nofile)
    try:
        for step in steps:
            name, _, value = step.partition("=")
            if name == "wait":
                js.wait_for(_keys(value))
            elif name == "file":
                path, _, text = value.partition(":")
                js.wait_file(os.path.join(cwd or ".", path), _keys(text))
            elif name == "type":
                js.type(_keys(value))
            elif name == "sleep":
                js.sleep(float(value))
            elif name == "signal":
                js.signal(getattr(signal, "SIG" + value))
            elif name == "stop":
                js.wait_stop()
            elif name == "fg":
                js.fg(float(value or 0))
            elif name == "take":
                js.take()
            elif name == "freeze":
                js.freeze()
            elif name == "thaw":
                js.thaw()
            elif name == "hangup":
                js.hangup()
            elif name == "end":
                js.wait_end(float(value or DEADLINE))
            else:
                raise SystemExit("job_shell.py: no step " + name)
        if js.end is None:
            js.wait_end(0.5)
        return js.report()
    finally:
        js.close()


def main(args):
    cwd, env, fg_after, nofile = None, {}, None, None
    while args and args[0].startswith("--"):
        option = args.pop(0)
        if option == "--cwd":
            cwd = args.pop(0)
        elif option == "--env":
            name, _, value = args.pop(0).partition("=")
            env[name] = value
        elif option == "--fg-after":
            fg_after = float(args.pop(0))
        elif option == "--nofile":
            nofile = int(args.pop(0))
        else:
            raise SystemExit("job_shell.py: no option " + option)
    if "--" not in args:
        raise SystemExit(__doc__)
    cut = args.index("--")
    detach()
    report = run(args[:cut], args[cut + 1:], cwd, env, fg_after, nofile)
    print(json.dumps(report))


if __name__ == "__main__":
    main(sys.argv[1:])
