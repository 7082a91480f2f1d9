# Every signal that ends a program, sent at the menu with a command file open:
# what was written is on disk, the terminal is restored, and the process ends
# by that signal. A fault signal sent by another process takes the same road;
# the C library's own two (32 and 33) are held back and change nothing. The
# cases run side by side, each in a terminal and a directory of its own.
source "$(dirname "$0")/lib.sh"
HEADER_LINES=23  # the connection block, still in the file buffer when the signal comes

to_menu_with_file() {  # the command file is open and holds only buffered lines
  type_text 'C:\DL'; send Enter
  wait_for "Enter your choice"
  type_text 1; wait_for "Enter cmd filename:"
  type_text sig; send Enter
  wait_for "Enter your choice"
}

ending_case() {  # signal, its number
  local sig=$1 num=$2
  start
  to_menu_with_file
  qz_signal "$sig"
  expect_eq "status after SIG$sig" "$(wait_exit)" "$((128 + num))"
  expect_eq "lines on disk after SIG$sig" "$(wc -l < "$WORK/SIG.CMD")" "$HEADER_LINES"
  expect_sane_terminal
  expect_eq "cursor shown after SIG$sig" "$(cursor_shown)" "1"
  # The shell's report of the signal starts a row of its own below the menu.
  local prompt
  prompt=$(row_of "Enter your choice")
  expect_eq "the menu's prompt after SIG$sig" "$(row "$prompt")" "${MENU[-1]}"
  [ -n "$(row $((prompt + 1)))" ] || fail "the shell's report after SIG$sig is not on the row below the menu's prompt"
}

held_case() {  # signal: nothing happens; the run goes on to its end
  local sig=$1
  start
  to_menu_with_file
  qz_signal "$sig"
  sleep 0.3
  [ -s "$WORK/exit.txt" ] && fail "signal $sig ended the run"
  type_text 5
  expect_eq "status after signal $sig and choice 5" "$(wait_exit)" "0"
  expect_eq "the sign-off on disk after signal $sig" "$(tail -n 1 "$WORK/SIG.CMD" | tr -d '\r')" "ENDIF"
  expect_sane_terminal
}

# 34 and 64 are the first and last real-time signals.
declare -A NUM=([QUIT]=3 [USR1]=10 [USR2]=12 [ALRM]=14 [VTALRM]=26 [PROF]=27 [XCPU]=24 [POLL]=29
  [PWR]=30 [STKFLT]=16 [34]=34 [64]=64 [SEGV]=11 [BUS]=7 [ABRT]=6 [FPE]=8 [ILL]=4 [TRAP]=5 [SYS]=31)
CASES=(QUIT USR1 USR2 ALRM VTALRM PROF XCPU POLL PWR STKFLT 34 64 SEGV BUS ABRT FPE ILL TRAP SYS 32 33)
if ! can_send_signal 64; then
  echo "skipped: signal 64: it cannot be sent here (qemu-user keeps it for itself)"
  kept=()
  for c in "${CASES[@]}"; do [ "$c" = 64 ] || kept+=("$c"); done
  CASES=("${kept[@]}")
fi
BASE=$WORK
run_case() {  # in a subshell: a directory and terminal server of its own
  local sig=$1
  WORK="$BASE/case-$sig"
  mkdir -p "$WORK"
  FAILS=0
  SERVERS=0
  fresh_server() {
    tmx kill-server 2>/dev/null || true
    SERVERS=$((SERVERS + 1))
    SOCK="qz-e2e-$$-$sig-$SERVERS"
  }
  sample_config
  case $sig in
    32 | 33) held_case "$sig" ;;
    *) ending_case "$sig" "${NUM[$sig]}" ;;
  esac
  echo "the last screen of SIG$sig:"
  screen || true
  tmx kill-server 2>/dev/null || true
  exit "$FAILS"
}
PARALLEL=7
pids=()
for sig in "${CASES[@]}"; do
  (run_case "$sig") > "$BASE/case-$sig.log" 2>&1 &
  pids+=("$!:$sig")
  while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do sleep 0.05; done
done
for entry in "${pids[@]}"; do
  pid=${entry%%:*} sig=${entry#*:}
  if ! wait "$pid"; then
    fail "signal $sig:"
    cat "$BASE/case-$sig.log" >&2
  fi
done
for sig in "${CASES[@]}"; do tmux -L "qz-e2e-$$-$sig-1" kill-server 2>/dev/null || true; done
finish
