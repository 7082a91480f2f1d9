# A signal while input is ready all the time (keys from a file, or from a pipe
# that never runs dry) is taken at the next wait all the same: the process
# ends by it, the command file ending at a whole line.
source "$(dirname "$0")/lib.sh"
sample_config
cd "$WORK"
names() { python3 -c '
import sys
out = sys.stdout.buffer
out.write(b"C:\\DL\r1test\r4")
n = int(sys.argv[1])
i = 0
while n == 0 or i < n:
    out.write(b"".join(b"n%07d.zip\r" % j for j in range(i, i + 1000)))
    i += 1000
' "$@"; }
whole_line_end() { [ "$(tail -c 2 TEST.CMD | od -An -c | tr -d ' ')" == '\r\n' ] && echo yes || echo no; }
await_file() { for _ in $(seq 1 400); do [ -s TEST.CMD ] && return 0; sleep 0.005; done; }

# (A job started with & here has SIGINT and SIGQUIT ignored, and they stay so.)
# From a file: stopped as soon as it writes, signalled, continued; the run
# would take far longer than that.
names 300000 > keys.txt
printf '\r5' >> keys.txt
for sig in TERM USR1 34; do
  rm -f TEST.CMD
  "$QZ" < keys.txt > /dev/null 2>&1 &
  pid=$!
  await_file
  kill -STOP $pid
  kill "-$sig" $pid
  kill -CONT $pid
  status=0
  wait $pid || status=$?
  case $sig in
    TERM) expect_eq "status after SIGTERM, keys from a file" "$status" "143" ;;
    USR1) expect_eq "status after SIGUSR1, keys from a file" "$status" "138" ;;
    34) expect_eq "status after signal 34, keys from a file" "$status" "162" ;;
  esac
  [ "$(stat -c %s TEST.CMD)" -lt 40000000 ] || fail "signal $sig was not taken before the end of the keys"
  expect_eq "the command file ends at a whole line after signal $sig" "$(whole_line_end)" "yes"
done

# Signals that do not end the run, while it is busy: it goes on to its own end
# with the same command file as a run that got none (but for the date and time
# in its header). A preloaded library raises the signal inside the write of a
# given name, so it comes mid-run every time. Below 64 descriptors the wait
# has no twin of its input to end it and polls first: a SIGWINCH there is still
# a resize, not the end of the input.
SHIM=${QZ_SIGNAL_SHIM:-}
if [ -n "$SHIM" ] && [ -f "$SHIM" ]; then
  names 30000 > few.txt
  printf '\r5' >> few.txt
  "$QZ" < few.txt > /dev/null 2>&1 || fail "the run without signals ended with $?"
  mv TEST.CMD quiet.cmd
  for limit in 1024 40; do
    for sig in WINCH CONT; do
      rm -f TEST.CMD raised
      status=0
      (ulimit -n $limit && LD_PRELOAD=$SHIM QZ_RAISE_ON="$(kill -l $sig) n0020000.zip" QZ_RAISE_MARK=raised \
        exec "$QZ" < few.txt > /dev/null 2>&1) || status=$?
      if [ ! -e raised ]; then
        [ "$(has_interpreter "$QZ")" == no ] && { echo "signals while busy skipped: a static program loads no library"; break 2; }
        fail "the library never raised SIG$sig under $limit descriptors"
        continue
      fi
      expect_eq "status after SIG$sig while busy, $limit descriptors" "$status" "0"
      cmp -s <(sed 2,3d quiet.cmd) <(sed 2,3d TEST.CMD) || fail "SIG$sig while busy, $limit descriptors: the command file differs"
    done
  done
else
  fail "no signal library (QZ_SIGNAL_SHIM): the signals while busy are not tried"
fi

# From a pipe that is never empty.
for sig in TERM HUP; do
  rm -f TEST.CMD
  names 0 2> /dev/null | "$QZ" > /dev/null 2>&1 &
  pid=$!
  await_file
  sleep 0.1
  kill "-$sig" "$(pgrep -x -P $$ quillzap)"
  status=0
  wait $pid || status=$?
  case $sig in
    TERM) expect_eq "status after SIGTERM, keys from a pipe" "$status" "143" ;;
    HUP) expect_eq "status after SIGHUP, keys from a pipe" "$status" "129" ;;
  esac
  expect_eq "the command file ends at a whole line after signal $sig" "$(whole_line_end)" "yes"
done
cd - > /dev/null
finish
