# A signal that comes while the last keys and the end of the input are both
# waiting in a pipe ends the run by that signal (128+N, the files written out),
# never as an input that ran out (status 1). The program is held still at the
# moment that matters: a stop it takes itself, at a wait, so that it is outside
# any wait when the last burst, the end of the pipe and the signal arrive.
source "$(dirname "$0")/lib.sh"
sample_config
result=$(cd "$WORK" && timeout 60 python3 - "$QZ" <<'PY'
import fcntl, os, signal, subprocess, sys, termios, time
qz = sys.argv[1]
HEAD_NAMES, BURST_NAMES = 10, 4000

def names(first, count):
    return b"".join(b"n%07d.zip\r" % i for i in range(first, first + count))

def unread(fd):
    return int.from_bytes(fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"), "little")

def state(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]

def until(what, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        if what():
            return True
        time.sleep(0.005)
    return False

def run(signo):
    for f in ("TEST.CMD",):
        if os.path.exists(f):
            os.remove(f)
    r, w = os.pipe()
    # A group of its own, whose parent is in another group of the session: a
    # stop is then kept, never dropped as for a group no shell could continue.
    p = subprocess.Popen([qz], stdin=r, stdout=subprocess.DEVNULL, stderr=open("err.txt", "wb"),
                         process_group=0)
    os.close(r)
    os.write(w, b"C:\\DL\r1test\r4" + names(0, HEAD_NAMES))
    # Everything read and taken: the program waits for more keys.
    drained = until(lambda: unread(w) == 0) and until(lambda: state(p.pid) == "S")
    os.kill(p.pid, signal.SIGTSTP)
    stopped = until(lambda: state(p.pid) == "T")
    # The last burst and the end of the input, both there before it runs again.
    burst = names(HEAD_NAMES, BURST_NAMES)
    os.set_blocking(w, False)
    try:
        whole = os.write(w, burst) == len(burst)
    except BlockingIOError:
        whole = False
    os.close(w)
    os.kill(p.pid, signo)
    still = state(p.pid) == "T"
    os.kill(p.pid, signal.SIGCONT)
    try:
        rc = p.wait(10)
    except subprocess.TimeoutExpired:
        p.kill()
        rc = "hung"
        p.wait()
    status = 128 - rc if isinstance(rc, int) and rc < 0 else rc
    data = open("TEST.CMD", "rb").read() if os.path.exists("TEST.CMD") else b""
    taken = sum(1 for i in range(HEAD_NAMES) if b"n%07d.zip" % i in data)
    print(signo, drained and stopped and whole and still, status, data.endswith(b"\r\n"), taken,
          b"n%07d.zip" % (HEAD_NAMES + BURST_NAMES - 1) in data)

for signo in (signal.SIGTERM, signal.SIGHUP, signal.SIGUSR1):
    run(signo)
PY
)
echo "driver: $result"
while read -r signo held status whole taken last; do
  expect_eq "signal $signo: stopped with the last burst and the end of input waiting" "$held" "True"
  expect_eq "signal $signo during the last burst: the status" "$status" "$((128 + signo))"
  expect_eq "signal $signo: the command file ends at a whole line" "$whole" "True"
  expect_eq "signal $signo: the names before the stop are in the command file" "$taken" "10"
  expect_eq "signal $signo: taken before the last burst's end" "$last" "False"
done <<<"$result"
[ "$(wc -l <<<"$result")" -eq 3 ] || fail "the driver did not run every case"
finish
