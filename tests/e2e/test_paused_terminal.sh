# A terminal that stops reading for a while (scroll lock, a busy emulator) and
# then reads again loses nothing: the program waits for it as long as it takes
# while no signal ends the run, and the screen then goes on as usual.
source "$(dirname "$0")/lib.sh"
sample_config
result=$(cd "$WORK" && timeout 60 python3 - "$QZ" <<'PY'
import fcntl, os, pty, select, signal, struct, sys, termios, time
qz = sys.argv[1]
pid, fd = pty.fork()
if pid == 0:
    os.environ["TERM"] = "xterm-256color"
    os.execv(qz, [qz])
def read_for(seconds, until=None):
    seen, end = b"", time.time() + seconds
    while time.time() < end and (until is None or until not in seen):
        if select.select([fd], [], [], 0.02)[0]:
            try:
                seen += os.read(fd, 65536)
            except OSError:
                break
    return seen
ok = b"for this file:" in read_for(10, b"for this file:")
os.write(fd, b"C:\\DL\r")
ok = ok and b"Enter your choice" in read_for(5, b"Enter your choice")
for i in range(2000):  # each new size draws the whole menu, until the buffer is full
    rows, cols = (25, 80) if i % 2 else (30, 100)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    time.sleep(0.001)
unread = struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]
time.sleep(1.5)  # longer than any short wait the program might give up after
read_for(1)
os.write(fd, b"4")
asked = b"Enter Filename to Download:" in read_for(5, b"Enter Filename to Download:")
os.kill(pid, signal.SIGTERM)
os.waitpid(pid, 0)
print(ok, unread >= 4000, asked)
PY
)
echo "driver: $result"
read -r prompts full asked <<<"$result"
expect_eq "the prompts showed" "${prompts:-}" "True"
expect_eq "the terminal's buffer filled" "${full:-}" "True"
expect_eq "after the pause the next prompt is drawn" "${asked:-}" "True"
finish
