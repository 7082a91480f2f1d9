# SIGTERM in the middle of a run: what was written is on disk, the terminal is
# sane, and the process ends by that signal.
source "$(dirname "$0")/lib.sh"
sample_config
# A run at the menu again after choice 1 made TERM.CMD (its 23 lines buffered).
at_menu_with_term_cmd() {
  start
  type_text 'C:\DL'; send Enter
  wait_for "Enter your choice"
  type_text 1; wait_for "Enter cmd filename:"
  type_text term; send Enter
  wait_for "Enter your choice"
}
at_menu_with_term_cmd
type_text 4; wait_for "Enter Filename to Download:"
type_text a.zip; send Enter
type_text half
wait_row 22 "    Enter Filename to Download: half"
qz_signal TERM
expect_eq "status is 128 + SIGTERM" "$(wait_exit)" "143"
expect_eq "lines on disk" "$(wc -l < "$WORK/TERM.CMD")" "34"
expect_eq "last line" "$(tail -n 1 "$WORK/TERM.CMD" | tr -d '\r')" 'WAITFOR "LIB "'
expect_sane_terminal

# SIGSEGV whose information names the program itself as the sender (anyone
# may write that, with rt_sigqueueinfo) is no fault of its own: the same road
# as SIGTERM, every line written out, and the end by that signal.
FORGER=${QZ_FORGED_SIGNAL:-}
if [ -n "$FORGER" ] && [ -x "$FORGER" ]; then
  rm -f "$WORK/exit.txt" "$WORK/stty.after" "$WORK/TERM.CMD"
  at_menu_with_term_cmd
  pid=$(pgrep -P "$(tmx display -p -t 0 '#{pane_pid}')" -x quillzap)
  "$FORGER" "$pid" "$(kill -l SEGV)" || fail "the forged SIGSEGV could not be sent"
  expect_eq "status after a forged SIGSEGV" "$(wait_exit)" "139"
  expect_eq "lines on disk after a forged SIGSEGV" "$(wc -l < "$WORK/TERM.CMD")" "23"
  expect_sane_terminal
else
  fail "no sender of forged signals (QZ_FORGED_SIGNAL): that case is not tried"
fi

# SIGHUP takes the same road; a fatal signal still hands the terminal back.
for sig in HUP SEGV; do
  rm -f "$WORK/exit.txt" "$WORK/stty.after"
  start
  type_text 'dir'
  wait_row 1 "Enter Download Directory for this file: dir"
  qz_signal "$sig"
  status=$(wait_exit)
  case $sig in
    HUP) expect_eq "status is 128 + SIGHUP" "$status" "129" ;;
    SEGV) expect_eq "status is 128 + SIGSEGV" "$status" "139" ;;
  esac
  expect_sane_terminal
  expect_eq "cursor shown again after SIG$sig" "$(cursor_shown)" "1"
done
finish
