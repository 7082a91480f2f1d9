# Races made certain: a preloaded library puts the other party into the
# window every time. A name that turns up (and goes again) twice between the
# look and the create; a SIGTERM just before a wait for input starts, with
# the twin of the input and below 64 descriptors without it; another reader
# that takes the input between a wait that found it and the read.
source "$(dirname "$0")/lib.sh"
GOLDEN=${QZ_GOLDEN_DIR:-$HERE/../golden}
sample_config
SHIM=${QZ_RACE_SHIM:-}
if [ -z "$SHIM" ] || [ ! -f "$SHIM" ]; then
  fail "no race library (QZ_RACE_SHIM): the races are not tried"
  finish
fi
if [ "$(has_interpreter "$QZ")" == no ]; then
  echo "skipped: a static program loads no library"
  exit 77
fi
cd "$WORK"
keys='C:\DL\n1test\n2IBMNET\n37\n4a.zip\nb.arc\nc.txt\n\n5'

# The name turns up twice: the third look finds it free, and the file is made.
rm -f TEST.CMD met
status=0
# The library is preloaded into the program alone: timeout cannot load one
# built for the sanitizers' runtime.
printf "$keys" | QZ_RACE="exclusive TEST.CMD 2" QZ_RACE_MARK=met timeout -k 2 20 env LD_PRELOAD="$SHIM" "$QZ" \
  > /dev/null 2> err.txt || status=$?
[ -e met ] || fail "the library never met the creation of TEST.CMD"
expect_eq "status after a name that turned up twice" "$status" "0"
cmp -s <(sed '2,3d' TEST.CMD) <(sed '2,3d' "$GOLDEN/typical.cmd") || fail "TEST.CMD differs from the golden file"

# The name turns up at every look: the looks are bounded, so the run ends
# with the fatal report (status 2) instead of looking for ever.
rm -f TEST.CMD met
status=0
printf "$keys" | QZ_RACE="exclusive TEST.CMD 1000000000" QZ_RACE_MARK=met timeout -k 2 20 env LD_PRELOAD="$SHIM" \
  "$QZ" > /dev/null 2> err.txt || status=$?
expect_eq "status after a name that turned up at every look" "$status" "2"
[ ! -e TEST.CMD ] || fail "TEST.CMD made although its name turned up at every look"
grep -q '^quillzap: Device I/O error' err.txt || fail "no fatal report after a name that turned up at every look: $(head -c 300 err.txt)"

# SIGTERM just before the wait at the menu, once the command file is made: the
# run ends by it at once, the file written out.
for limit in 1024 40; do
  rm -f SIG.CMD met
  result=$(timeout 60 python3 -B - "$QZ" "$SHIM" "$limit" <<'PY'
import os, resource, subprocess, sys
qz, shim, limit = sys.argv[1], sys.argv[2], int(sys.argv[3])
r, w = os.pipe()
os.write(w, b"C:\\DL\r1sig\r")
env = dict(os.environ, LD_PRELOAD=shim, QZ_RACE="signal 15 SIG.CMD", QZ_RACE_MARK="met")
def limited():
    resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))
p = subprocess.Popen([qz], stdin=r, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env,
                     preexec_fn=limited)
os.close(r)
try:
    status = p.wait(timeout=10)  # the writer stays: only the signal can end the run
except subprocess.TimeoutExpired:
    p.kill()
    p.wait()
    status = "hung"
print(status)
PY
)
  [ -e met ] || fail "the library never raised SIGTERM before a wait ($limit descriptors)"
  expect_eq "SIGTERM just before a wait, $limit descriptors" "$result" "-15"
  expect_eq "lines on disk after SIGTERM just before a wait, $limit descriptors" "$(wc -l < SIG.CMD)" "23"
done

# Another reader takes the input that a wait with a time limit (the rest of an
# Esc, for a second) had found: the read finds nothing, and a SIGTERM still
# ends the run at once.
rm -f STEAL.CMD met
result=$(timeout 60 python3 -B - "$QZ" "$SHIM" <<'PY'
import fcntl, os, struct, subprocess, sys, termios, time
qz, shim = sys.argv[1], sys.argv[2]
r, w = os.pipe()
env = dict(os.environ, LD_PRELOAD=shim, QZ_RACE="steal", QZ_RACE_MARK="met", ESCDELAY="5000")
p = subprocess.Popen([qz], stdin=r, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
def unread():
    return struct.unpack("i", fcntl.ioctl(r, termios.FIONREAD, b"\0\0\0\0"))[0]
def settled():  # every byte read, the program asleep
    for _ in range(400):
        state = open(f"/proc/{p.pid}/stat").read().rsplit(")", 1)[1].split()[0]
        if unread() == 0 and state == "S":
            return True
        time.sleep(0.025)
    return False
os.write(w, b"C:\\DL\r1steal\r\x1b")
ok = settled()
os.write(w, b"[D")  # the rest of the Esc, which the other reader takes
for _ in range(400):
    if os.path.exists("met"):
        break
    time.sleep(0.025)
ok = settled() and ok
p.terminate()
try:
    status = p.wait(timeout=10)
except subprocess.TimeoutExpired:
    p.kill()
    p.wait()
    status = "hung"
print(ok, status)
PY
)
read -r settled status <<<"$result"
[ -e met ] || fail "the other reader never took the input"
expect_eq "the program waited with every byte read" "${settled:-}" "True"
expect_eq "SIGTERM after another reader took the input" "${status:-}" "-15"
finish
