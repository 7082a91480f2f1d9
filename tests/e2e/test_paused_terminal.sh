# A terminal that stops reading for a while (scroll lock, a busy emulator) and
# then reads again loses nothing: the program waits for it as long as it takes
# while no signal ends the run, and the screen then goes on as usual.
source "$(dirname "$0")/lib.sh"
sample_config
result=$(cd "$WORK" && PYTHONPATH="$HERE" timeout 60 python3 -B - "$QZ" <<'PY'
import os, signal, sys, time
from pty_driver import freeze, read_for, start, wait_for
pid, fd, _ = start([sys.argv[1]])
ok = wait_for(fd, b"for this file:", 10)
os.write(fd, b"C:\\DL\r")
ok = ok and wait_for(fd, b"Enter your choice", 5)
unread = freeze(fd, settle=0)
time.sleep(1.5)  # longer than any short wait the program might give up after
read_for(fd, 1)
os.write(fd, b"4")
asked = wait_for(fd, b"Enter Filename to Download:", 5)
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
