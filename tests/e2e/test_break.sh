# Ctrl-C and Ctrl-Break (SIGINT) at a prompt end the program through the key prompt.
source "$(dirname "$0")/lib.sh"
sample_config
start
type_text 'half'
send C-c
wait_for "Hit any key to return to system"
expect_eq "break row" "$(row 1)" "Enter Download Directory for this file: half*Break*"
expect_eq "key prompt row" "$(row 2)" "Hit any key to return to system"
answer_key_prompt
expect_eq "exit status after Ctrl-C" "$(wait_exit)" "0"
expect_sane_terminal
[ -f "$WORK/QZ.XXX" ] && fail "no configuration was read, so no QZ.XXX"

# Ctrl-Break is SIGINT to the process: discarded at the menu, a break at a prompt.
rm -f "$WORK/exit.txt"
start
send Enter
wait_for "Enter your choice"
qz_signal INT
sleep 0.2
expect_screen "${MENU[@]}"  # discarded at the menu
type_text 2
wait_for "Enter Forum Name (CIS Page):"
type_text 'FOR'
wait_row 22 "    Enter Forum Name (CIS Page): FOR"
qz_signal INT
wait_for "Hit any key to return to system"
expect_eq "break on row 22" "$(row 22)" "    Enter Forum Name (CIS Page): FOR*Break*"
answer_key_prompt
expect_eq "exit status after Ctrl-Break" "$(wait_exit)" "0"
expect_sane_terminal
finish
