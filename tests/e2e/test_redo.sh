# An invalid reply on row 22: one empty row, "Redo from start", the prompt again
# on row 24 after one scroll; a quoted reply keeps its comma.
source "$(dirname "$0")/lib.sh"
sample_config
start
send Enter
wait_for "Enter your choice"
type_text 2
wait_for "Enter Forum Name (CIS Page):"
type_text 'a,b'; send Enter
wait_row 23 "Redo from start"
expect_eq "reply scrolled to row 21" "$(row 21)" "    Enter Forum Name (CIS Page): a,b"
expect_eq "empty row after the reply" "$(row 22)" ""
expect_eq "prompt again on row 24" "$(row 24)" "Enter Forum Name (CIS Page):"
expect_eq "cursor after the new prompt" "$(cursor)" "23 29"
type_text '" a, b "'; send Enter
wait_for "Enter your choice"
type_text 5
expect_eq "exit status" "$(wait_exit)" "0"
expect_eq "forum line" "$(head -n 1 "$WORK/QZ.XXX" | tr -d '\r')" 'TRANSMIT "GO  a, b !"'
finish
