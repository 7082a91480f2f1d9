# SIGTERM in the middle of a run: what was written is on disk, the terminal is
# sane, and the process ends by that signal.
source "$(dirname "$0")/lib.sh"
sample_config
start
type_text 'C:\DL'; send Enter
wait_for "Enter your choice"
type_text 1; wait_for "Enter cmd filename:"
type_text term; send Enter
wait_for "Enter your choice"
type_text 4; wait_for "Enter Filename to Download:"
type_text a.zip; send Enter
type_text half
wait_row 22 "    Enter Filename to Download: half"
qz_signal TERM
expect_eq "status is 128 + SIGTERM" "$(wait_exit)" "143"
expect_eq "lines on disk" "$(wc -l < "$WORK/TERM.CMD")" "34"
expect_eq "last line" "$(tail -n 1 "$WORK/TERM.CMD" | tr -d '\r')" 'WAITFOR "LIB "'
expect_sane_terminal
finish
