# Drives the program in a pseudo-terminal that stops reading its output (a
# frozen emulator): each new size draws the whole screen again until the
# terminal's buffer is full and the program's writes wait. Prints one line of
# words for the shell test to check. Every wait here has a deadline.
#   frozen_terminal.py QZ report SIGNAL  the fatal report on screen, then SIGNAL
#   frozen_terminal.py QZ stop           at the menu under a job-control shell, one SIGTSTP
import os, signal, sys, termios, time
from pty_driver import freeze, read_for, reap, start, wait_for

qz, scenario = sys.argv[1], sys.argv[2]
if scenario == "stop":
    script = 'set -m; "$0"; echo $? > stop.txt; exec sleep 600'
    pid, fd, before = start(["/bin/bash", "-c", script, qz])
else:
    pid, fd, before = start([qz])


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


ok = wait_for(fd, b"for this file:", 10)
if scenario == "report":
    signo = getattr(signal, "SIG" + sys.argv[3])
    os.write(fd, b"C:\\DL\r")
    ok = ok and wait_for(fd, b"Hit any key to return to system", 10)
    read_for(fd, 0.5)
    unread = freeze(fd)
    sent = time.time()
    os.kill(pid, signo)
    sig = reap(pid)
    if sig is None:
        print("hung", ok, unread)
    else:
        print("ended", ok, unread, sig, modes_back(), "%.2f" % (time.time() - sent))
elif scenario == "stop":
    os.write(fd, b"C:\\DL\r")
    ok = ok and wait_for(fd, b"Enter your choice", 10)
    os.write(fd, b"1test\r")
    read_for(fd, 0.5)
    children = []
    with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
        children = [int(c) for c in f.read().split()]
    qpid = children[0] if children else -1
    unread = freeze(fd)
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
