# The bytes that give the terminal back: after a crash (a real fault inside
# the process, or a fault signal sent by another process) the shell gets its
# cursor shape, a shown cursor and the keypad's normal mode back; after SIGTERM
# a slow terminal (one that reads nothing for a while) still gets them, as the
# program waits a short while for it before it ends.
source "$(dirname "$0")/lib.sh"
sample_config
# The real fault comes from a library preloaded into the program (built with
# the tests); a static program never loads it, and that case is let off.
SHIM=${QZ_CRASH_SHIM:-}
[ -n "$SHIM" ] && [ -f "$SHIM" ] || fail "no crash library (QZ_CRASH_SHIM): the real fault is not tried"
result=$(cd "$WORK" && PYTHONPATH="$HERE" timeout 60 python3 -B - "$QZ" "$SHIM" <<'PY'
import os, signal, sys, time
from pty_driver import freeze, read_for, reap, start as start_in_pty
qz, shim = sys.argv[1], sys.argv[2]
# xterm-256color gives its shape back with its Se, a steady block.
RESET_SHAPE, SHOW, KEYPAD_OFF = b"\x1b[2 q", b"\x1b[?25h", b"\x1b[?1l\x1b>"
KEYPAD_ON = b"\x1b[?1h\x1b="

def start(preload=""):
    env = {"LD_PRELOAD": preload, "QZ_CRASH_MARK": os.path.abspath("shim.reached")} if preload else None
    pid, fd, _ = start_in_pty([qz], env)
    return pid, fd

def ends_with_closing(tail):
    return all(b in tail for b in (RESET_SHAPE, SHOW, KEYPAD_OFF))

# A real fault at the first prompt, where the cursor has a shape and the keypad
# is on: the byte 0x1D makes the preloaded library write to a read-only page
# inside the program, 0x1C to an address where nothing is mapped.
if shim:
    for kind, trigger in (("readonly", b"\x1d"), ("unmapped", b"\x1c")):
        pid, fd = start(shim)
        before = read_for(fd, 10, b"for this file:")
        os.write(fd, b"dir")
        before += read_for(fd, 1, b"dir")
        shaped = KEYPAD_ON in before and (b"\x1b[3 q" in before or b"\x1b[1 q" in before)
        reached = os.path.exists("shim.reached")
        os.write(fd, trigger)
        after = read_for(fd, 2)
        sig = reap(pid)
        print("fault", kind, reached, shaped, sig, ends_with_closing(after))
        os.close(fd)

# SIGSEGV sent by another process, at the same prompt.
pid, fd = start()
before = read_for(fd, 10, b"for this file:")
os.write(fd, b"dir")
before += read_for(fd, 1, b"dir")
shaped = KEYPAD_ON in before and (b"\x1b[3 q" in before or b"\x1b[1 q" in before)
os.kill(pid, signal.SIGSEGV)
after = read_for(fd, 2)
sig = reap(pid)
print("sent", shaped, sig, ends_with_closing(after))
os.close(fd)

# SIGTERM while the terminal reads nothing; it reads again 0.15 s later.
pid, fd = start()
ok = read_for(fd, 10, b"for this file:") != b""
os.write(fd, b"C:\\DL\r")
read_for(fd, 5, b"Enter your choice")
unread = freeze(fd)  # each new size draws the whole menu, until the buffer is full
os.kill(pid, signal.SIGTERM)
time.sleep(0.15)
after = read_for(fd, 3)
sig = reap(pid)
print("slow", unread >= 4000, sig, ends_with_closing(after[-200:]))

# A VTE terminal (VTE_VERSION set) gets its user's own shape back, ESC [ 0 q,
# not the steady block of xterm-256color's Se.
pid, fd, _ = start_in_pty([qz], {"VTE_VERSION": "7006"})
read_for(fd, 10, b"for this file:")
os.write(fd, b"dir")
read_for(fd, 1, b"dir")
os.kill(pid, signal.SIGTERM)
after = read_for(fd, 2)
sig = reap(pid)
print("vte", sig, b"\x1b[0 q" in after, RESET_SHAPE in after)
os.close(fd)
PY
)
echo "driver: $result"
for kind in readonly unmapped; do
  read -r _ _ reached shaped sig closing <<<"$(grep "^fault $kind" <<<"$result")"
  if [ "${reached:-}" == "True" ]; then
    expect_eq "before the $kind fault: the prompt set a cursor shape and the keypad mode" "${shaped:-}" "True"
    expect_eq "the $kind fault ends the program by SIGSEGV" "${sig:-}" "11"
    expect_eq "after the $kind fault: shape reset, cursor shown, keypad off" "${closing:-}" "True"
  elif [ -n "$SHIM" ] && [ "$(has_interpreter "$QZ")" == no ]; then
    echo "the real $kind fault skipped: a static program loads no library"
  else
    fail "the preloaded library never read a key: the real $kind fault was not tried"
  fi
done
read -r _ shaped sig closing <<<"$(grep '^sent' <<<"$result")"
expect_eq "the prompt set a cursor shape and the keypad mode" "${shaped:-}" "True"
expect_eq "SIGSEGV sent by another process ends the program by it" "${sig:-}" "11"
expect_eq "after SIGSEGV sent: shape reset, cursor shown, keypad off" "${closing:-}" "True"
read -r _ full sig closing <<<"$(grep '^slow' <<<"$result")"
expect_eq "the terminal's buffer filled" "${full:-}" "True"
expect_eq "SIGTERM ends the program" "${sig:-}" "15"
expect_eq "a terminal that reads again soon gets the closing bytes" "${closing:-}" "True"
read -r _ sig own steady <<<"$(grep '^vte' <<<"$result")"
expect_eq "SIGTERM ends the program in VTE" "${sig:-}" "15"
expect_eq "VTE gets its user's own cursor shape back" "${own:-}" "True"
expect_eq "VTE does not get xterm's steady block" "${steady:-}" "False"
finish
