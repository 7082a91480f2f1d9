# A signal through a pipe, a SIGHUP ignored at start, and a terminal that
# goes away without a signal.
source "$(dirname "$0")/lib.sh"
sample_config
HEADER_LINES=23  # the connection block, still in the file buffer when the signal comes
# The processes, other than this script, whose directory is the test's own.
in_work_dir() {
  local p self=$$ me=$BASHPID
  for p in /proc/[0-9]*; do
    [ "${p#/proc/}" = "$self" ] || [ "${p#/proc/}" = "$me" ] && continue
    [ "$(readlink "$p/cwd" 2>/dev/null)" = "$WORK" ] && printf ' %s:%s' "${p#/proc/}" "$(tr '\0' ' ' < "$p/cmdline" 2>/dev/null)"
  done
  return 0
}

# Through a pipe, too, the buffered lines reach the disk whole, while the
# program waits for more. (SIGQUIT and SIGINT are ignored in a job started
# with & here, so they are not tried.)
cd "$WORK"
mkfifo gate
for sig in USR1 TERM; do
  rm -f SIG.CMD keys
  mkfifo keys
  # The pipe's writer stays until the signal has been taken (or a minute has
  # passed), so on a loaded machine the input cannot end first; it waits in a
  # builtin read, with no child of its own, and ends when the gate opens.
  { printf 'C:\\DL\r1sig\r'; read -rt 60 _ <> gate || true; } > keys &
  writer=$!
  "$QZ" < keys > /dev/null 2>&1 &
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
  printf '\n' 1<> gate  # read-write: no wait for a reader, should the writer be gone
  wait $writer || true
  expect_eq "status after SIG$sig through a pipe" "$status" "$((128 + $(kill -l "$sig")))"
  expect_eq "lines on disk after SIG$sig through a pipe" "$(wc -l < SIG.CMD)" "$HEADER_LINES"
done
# Nothing this part started is left behind (a writer that outlives the test
# holds a process, and the directory, for its minute).
left=$(in_work_dir)
expect_eq "processes left in the test's directory" "$left" ""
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
# Nor does anything of the run stay once its terminal is gone, though it had
# SIGHUP ignored.
for _ in $(seq 1 50); do
  left=$(in_work_dir)
  [ -z "$left" ] && break
  sleep 0.1
done
expect_eq "processes left in the test's directory once the terminal is gone" "$left" ""

finish
