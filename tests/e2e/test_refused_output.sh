# A redirected output that refuses the final screen (a full disk, a reader that
# went away) is no success after a normal end: standard error says so, and
# that the command file was written, and the status is 3. A reader that stops reading holds the
# program only until a signal ends it. Every run has a deadline: a build that
# retried a refused write for ever fails here instead of spinning.
source "$(dirname "$0")/lib.sh"
GOLDEN=${QZ_GOLDEN_DIR:-$HERE/../golden}
sample_config
cd "$WORK"
keys='C:\DL\n1test\n2IBMNET\n37\n4a.zip\nb.arc\nc.txt\n\n5'
message="quillzap: the final screen could not be written to standard output"

set +e
printf "$keys" | timeout -k 2 10 "$QZ" > /dev/full 2> err.txt
status=$?
set -e
expect_eq "status with a full output" "$status" "3"
expect_eq "what standard error says" "$(cat err.txt)" \
  "$message (No space left on device); the command file was written in full"
cmp -s <(sed '2,3d' TEST.CMD) <(sed '2,3d' "$GOLDEN/typical.cmd") || fail "TEST.CMD differs from the golden file"

# A break at a prompt is the user's own end: status 0 with the refusal told,
# and no word of a complete file, since it stops at the break without its
# sign-off lines.
set +e
printf 'C:\\DL\n1test\n2IBMNET\003' | timeout -k 2 10 "$QZ" > /dev/full 2> err.txt
status=$?
set -e
expect_eq "status after a break with a full output" "$status" "0"
expect_eq "standard error after a break with a full output" "$(cat err.txt)" \
  "$message (No space left on device); the run had ended at a break, and the files stop where it came"
expect_eq "the command file after a break ends with the connection block" "$(tail -n 1 TEST.CMD | tr -d '\r')" \
  "PAUSE 10"

# Input that runs out keeps its own status; the refusal is still told.
set +e
printf 'C:\\DL\n1cut\n2IBMNET\n' | timeout -k 2 10 "$QZ" > /dev/full 2> err.txt
status=$?
set -e
expect_eq "status when the input also runs out" "$status" "1"
expect_eq "standard error when the input also runs out" "$(cat err.txt)" "$message (No space left on device)"

# A reader that closed its end before the program started. The program writes
# the screen once, at the end: a reader still open then takes it, and that run
# is a success, so the program waits here until the reader has closed.
rm -f status.txt reader.closed
{
  status=0
  for _ in $(seq 1 200); do
    [ -e reader.closed ] && break
    sleep 0.05
  done
  printf "$keys" | timeout -k 2 10 "$QZ" 2> err.txt || status=$?
  echo $status > status.txt
} | (exec 0<&-; : > reader.closed; sleep 1)
[ -e reader.closed ] || fail "the reader never closed its end"
expect_eq "status with a closed reader" "$(cat status.txt)" "3"
expect_eq "standard error with a closed reader" "$(cat err.txt)" \
  "$message (Broken pipe); the command file was written in full"

# A reader that stops: the pipe is full before the program starts, so its first
# write waits; a SIGTERM must still end it, by that signal, with the file closed.
mkfifo full.fifo
exec 3<> full.fifo
head -c 65536 /dev/zero >&3
printf "$keys" > keys.txt
rm -f TEST.CMD
timeout -s KILL 20 "$QZ" < keys.txt > full.fifo 2> err.txt &
pid=$!
for _ in $(seq 1 100); do
  [ -s TEST.CMD ] && break
  sleep 0.05
done
sleep 0.3
kill -TERM "$pid" 2>/dev/null || fail "the program had already ended"
set +e
wait "$pid"
status=$?
set -e
exec 3<&-
expect_eq "a SIGTERM ends a run whose reader stopped" "$status" "143"
cmp -s <(sed '2,3d' TEST.CMD) <(sed '2,3d' "$GOLDEN/typical.cmd") || fail "TEST.CMD is not complete after the SIGTERM"

# A reader that stops with one page of its pipe free, and a final screen of
# more than a page (rows of a three-byte glyph): the first page goes out, and a
# SIGTERM then ends the program within the half second it gives the last bytes,
# instead of a write that waits for room for ever.
result=$(timeout 60 python3 -B - "$QZ" <<'PY'
import fcntl, os, signal, subprocess, sys, time
r, w = os.pipe()
fcntl.fcntl(w, fcntl.F_SETFL, os.O_NONBLOCK)
page = b"\0" * 4096
filled = 0
try:
    while True:
        filled += os.write(w, page)
except BlockingIOError:
    pass
os.read(r, 4096)  # one page free
fcntl.fcntl(w, fcntl.F_SETFL, 0)
keys_r, keys_w = os.pipe()
reply = "\u2588".encode() * 255 + b"\r"
os.write(keys_w, b"C:\\DL\r1stall\r4" + reply * 16)
p = subprocess.Popen([sys.argv[1]], stdin=keys_r, stdout=w, stderr=subprocess.DEVNULL)
os.close(keys_r)
os.close(w)
state = ""
for _ in range(600):  # asleep at the prompt, every key read
    try:
        state = open(f"/proc/{p.pid}/stat").read().rsplit(")", 1)[1].split()[0]
    except OSError:
        break
    if state == "S" and os.path.exists("STALL.CMD"):
        break
    time.sleep(0.05)
p.send_signal(signal.SIGTERM)
start = time.monotonic()
try:
    status = p.wait(timeout=10)
except subprocess.TimeoutExpired:
    p.kill()
    status = "hung"
waited = time.monotonic() - start
fcntl.fcntl(r, fcntl.F_SETFL, os.O_NONBLOCK)
got = 0
try:
    while chunk := os.read(r, 65536):
        got += len(chunk)
except BlockingIOError:
    pass
# What the program wrote: all the pipe held, less what was left of the filling.
print(state, status, "%.1f" % waited, os.path.exists("STALL.CMD"), got - (filled - 4096))
PY
)
read -r state status _ made written <<<"$result"
echo "stalled pipe: $result"
expect_eq "the program was waiting at the prompt" "${state:-}" "S"
expect_eq "a SIGTERM ends a run whose reader stopped with a page free" "${status:-}" "-15"
expect_eq "the command file was made" "${made:-}" "True"
expect_eq "bytes of the final screen that went out: the free page" "${written:-}" "4096"
finish
