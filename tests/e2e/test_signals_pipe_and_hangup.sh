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
  rm -f SIG.CMD taken
  # The pipe's writer stays until the signal has been taken (or a minute has
  # passed), so on a loaded machine the input cannot end first.
  "$QZ" < <(printf 'C:\\DL\r1sig\r'; for _ in $(seq 1 600); do [ -e taken ] && break; sleep 0.1; done) \
    > /dev/null 2>&1 &
  pid=$!
  # The file is made, then the program waits for the menu's next key: asleep
  # (S) with the file there, since nothing else between puts it to sleep.
  for _ in $(seq 1 600); do
    [ -e SIG.CMD ] && [ "$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null)" = S ] && break
    sleep 0.05
  done
  kill "-$sig" "$pid" || true
  status=0
  wait $pid 2>/dev/null || status=$?
  touch taken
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
