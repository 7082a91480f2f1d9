# A terminal that takes no more output (a frozen emulator, a pty nobody reads):
# a terminating signal still ends the program, with its lines on disk and the
# terminal's modes back, instead of waiting for the screen to drain.
source "$(dirname "$0")/lib.sh"
sample_config
result=$(cd "$WORK" && PYTHONPATH="$HERE" timeout 60 python3 -B - "$QZ" <<'PY'
import os, signal, sys, termios
from pty_driver import freeze, read_for, reap, start, wait_for
pid, fd, before = start([sys.argv[1]])
ok = wait_for(fd, b"for this file:", 5)
os.write(fd, b"C:\\DL\r")
ok = ok and wait_for(fd, b"Enter your choice", 5)
os.write(fd, b"1test\r")  # the menu comes back: only what changed is drawn
read_for(fd, 0.5)
# From here nothing is read: each new size draws the whole menu again, until
# the terminal's buffer is full and the program's writes wait.
unread_out = freeze(fd)
os.kill(pid, signal.SIGTERM)
sig = reap(pid)
if sig is None:
    print("hung", ok, unread_out)
else:
    after = termios.tcgetattr(fd)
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
