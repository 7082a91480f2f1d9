# A signal through a pipe, a SIGHUP ignored at start, and a terminal that
# goes away without a signal.
source "$(dirname "$0")/lib.sh"
sample_config
HEADER_LINES=23  # the connection block, still in the file buffer when the signal comes

# Through a pipe, too, the buffered lines reach the disk whole, while the
# program waits for more. (SIGQUIT and SIGINT are ignored in a job started
# with & here, so they are not tried.)
cd "$WORK"
for sig in USR1 TERM; do
  rm -f SIG.CMD
  "$QZ" < <(printf 'C:\\DL\r1sig\r'; exec sleep 3) > /dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do [ -e SIG.CMD ] && break; sleep 0.05; done
  sleep 0.2
  pkill "-$sig" -x -P $$ quillzap || true
  status=0
  wait $pid 2>/dev/null || status=$?
  expect_eq "status after SIG$sig through a pipe" "$status" "$((128 + $(kill -l "$sig")))"
  expect_eq "lines on disk after SIG$sig through a pipe" "$(wc -l < SIG.CMD)" "$HEADER_LINES"
done
cd - > /dev/null

# nohup: an ignored SIGHUP stays ignored.
rm -f "$WORK/exit.txt"
PRE="trap '' HUP" start
qz_signal HUP
sleep 0.3
type_text 'dir'
wait_row 1 "Enter Download Directory for this file: dir"
[ -s "$WORK/exit.txt" ] && fail "SIGHUP ended a run that had it ignored"

# The terminal goes away without a SIGHUP: the run ends as on SIGHUP, with the
# command file written out.
send Enter
wait_for "Enter your choice"
type_text 1; wait_for "Enter cmd filename:"
type_text gone; send Enter
wait_for "Enter your choice"
tmx kill-server  # the terminal goes away
expect_eq "status once the terminal is gone" "$(wait_exit)" "129"
expect_eq "lines on disk once the terminal is gone" "$(wc -l < "$WORK/GONE.CMD")" "$HEADER_LINES"

finish
