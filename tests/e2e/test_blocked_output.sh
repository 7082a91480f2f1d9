# A terminal that takes no more output (a frozen emulator, a pty nobody reads):
# a terminating signal still ends the program, with its lines on disk and the
# terminal's modes back, instead of waiting for the screen to drain.
source "$(dirname "$0")/lib.sh"
sample_config
result=$(cd "$WORK" && timeout 60 python3 - "$QZ" <<'PY'
import fcntl, os, pty, select, signal, struct, sys, termios, time
qz = sys.argv[1]
go_read, go_write = os.pipe()
pid, fd = pty.fork()
if pid == 0:
    os.close(go_write)
    os.read(go_read, 1)  # the program starts once the terminal's own modes are saved
    os.environ["TERM"] = "xterm-256color"
    os.execv(qz, [qz])
os.close(go_read)
before = termios.tcgetattr(fd)
os.write(go_write, b"g")
os.close(go_write)
def wait_for(text, seconds=5):
    seen, end = b"", time.time() + seconds
    while time.time() < end and text not in seen:
        if select.select([fd], [], [], 0.05)[0]:
            seen += os.read(fd, 65536)
    return text in seen
def drain(seconds):
    end = time.time() + seconds
    while time.time() < end:
        if select.select([fd], [], [], 0.05)[0]:
            os.read(fd, 65536)
ok = wait_for(b"for this file:")
os.write(fd, b"C:\\DL\r")
ok = ok and wait_for(b"Enter your choice")
os.write(fd, b"1test\r")  # the menu comes back: only what changed is drawn
drain(0.5)
# From here nothing is read: each new size draws the whole menu again, until
# the terminal's buffer is full and the program's writes wait.
for i in range(2000):
    rows, cols = (25, 80) if i % 2 else (30, 100)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    time.sleep(0.001)
time.sleep(0.5)
unread_out = struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]
os.kill(pid, signal.SIGTERM)
end, status = time.time() + 5, None
while time.time() < end and status is None:
    p, st = os.waitpid(pid, os.WNOHANG)
    status = st if p == pid else None
    time.sleep(0.01)
if status is None:
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    print("hung", ok, unread_out)
else:
    after = termios.tcgetattr(fd)
    sig = os.WTERMSIG(status) if os.WIFSIGNALED(status) else -1
    print("ended", ok, unread_out, sig, after[3] == before[3])
PY
)
echo "driver: $result"
read -r how prompts_seen unread sig modes <<<"$result"
expect_eq "the prompts showed before the terminal froze" "$prompts_seen" "True"
[ "${unread:-0}" -ge 4000 ] || fail "the terminal's buffer never filled (${unread:-none} bytes waiting)"
expect_eq "a SIGTERM ends the program although the terminal takes nothing" "$how" "ended"
expect_eq "it dies by the signal" "${sig:-}" "15"
expect_eq "the local modes are back" "${modes:-}" "True"
expect_eq "the command file has its first 23 lines" "$(tr -cd '\n' < "$WORK/TEST.CMD" | wc -c)" "23"
finish
