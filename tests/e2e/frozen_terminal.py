# Drives the program in a pseudo-terminal that stops reading its output (a
# frozen emulator): each new size draws the whole screen again until the
# terminal's buffer is full and the program's writes wait. Prints one line of
# words for the shell test to check. Every wait here has a deadline.
#   frozen_terminal.py QZ report SIGNAL  the fatal report on screen, then SIGNAL
#   frozen_terminal.py QZ stop           at the menu under a job-control shell, one SIGTSTP
import fcntl, os, pty, select, signal, struct, sys, termios, time

qz, scenario = sys.argv[1], sys.argv[2]
go_read, go_write = os.pipe()
pid, fd = pty.fork()
if pid == 0:
    os.close(go_write)
    os.read(go_read, 1)  # the terminal's own modes are saved first
    os.environ["TERM"] = "xterm-256color"
    if scenario == "stop":
        script = 'set -m; "$0"; echo $? > stop.txt; exec sleep 600'
        os.execv("/bin/bash", ["bash", "-c", script, qz])
    os.execv(qz, [qz])
os.close(go_read)
before = termios.tcgetattr(fd)
os.write(go_write, b"g")
os.close(go_write)


def wait_for(text, seconds=10):
    seen, end = b"", time.time() + seconds
    while time.time() < end and text not in seen:
        if select.select([fd], [], [], 0.05)[0]:
            try:
                seen += os.read(fd, 65536)
            except OSError:
                break
    return text in seen


def drain(seconds):
    end = time.time() + seconds
    while time.time() < end:
        if select.select([fd], [], [], 0.05)[0]:
            os.read(fd, 65536)


def unread():
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def freeze():
    for i in range(2000):
        rows, cols = (25, 80) if i % 2 else (30, 100)
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        time.sleep(0.001)
    time.sleep(0.5)
    return unread()


def state(p):
    try:
        with open("/proc/%d/stat" % p) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return "gone"


def modes_back():
    return termios.tcgetattr(fd)[3] == before[3]


def kill_all(*pids):
    for p in pids:
        try:
            os.kill(p, signal.SIGKILL)
        except OSError:
            pass


ok = wait_for(b"for this file:")
if scenario == "report":
    signo = getattr(signal, "SIG" + sys.argv[3])
    os.write(fd, b"C:\\DL\r")
    ok = ok and wait_for(b"Hit any key to return to system")
    drain(0.5)
    unread = freeze()
    sent = time.time()
    os.kill(pid, signo)
    status = None
    while time.time() < sent + 5 and status is None:
        p, st = os.waitpid(pid, os.WNOHANG)
        status = st if p == pid else None
        time.sleep(0.01)
    if status is None:
        kill_all(pid)
        os.waitpid(pid, 0)
        print("hung", ok, unread)
    else:
        sig = os.WTERMSIG(status) if os.WIFSIGNALED(status) else -1
        print("ended", ok, unread, sig, modes_back(), "%.2f" % (time.time() - sent))
elif scenario == "stop":
    os.write(fd, b"C:\\DL\r")
    ok = ok and wait_for(b"Enter your choice")
    os.write(fd, b"1test\r")
    drain(0.5)
    children = []
    with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
        children = [int(c) for c in f.read().split()]
    qpid = children[0] if children else -1
    unread = freeze()
    sent = time.time()
    os.kill(qpid, signal.SIGTSTP)
    while time.time() < sent + 5 and state(qpid) != "T":
        time.sleep(0.01)
    took = time.time() - sent
    if state(qpid) == "T":
        print("stopped", ok, unread, modes_back(), "%.2f" % took)
    else:
        print("running", ok, unread, state(qpid))
    kill_all(qpid, pid)
    os.waitpid(pid, 0)
