# The first prompt, the menu and the normal end, as a user sees them.
source "$(dirname "$0")/lib.sh"
sample_config
start

expect_screen "Enter Download Directory for this file:"
expect_eq "cursor after the prompt" "$(cursor)" "0 40"
expect_eq "cursor shown while typing" "$(cursor_shown)" "1"
type_text 'C:\DL'
wait_for 'file: C:\DL'
expect_eq "cursor after the reply" "$(cursor)" "0 45"
send Left Left BSpace
wait_for 'file: C:DL'
send End Enter
wait_for "Enter your choice"
expect_screen "${MENU[@]}"
expect_eq "cursor hidden at the menu" "$(cursor_shown)" "0"

type_text x
sleep 0.2
expect_screen "${MENU[@]}"  # an unknown key: echoed, ignored, redrawn
send F1
sleep 0.2
expect_screen "${MENU[@]}"

type_text 5
expect_eq "exit status" "$(wait_exit)" "0"
expect_screen "${MENU[@]:0:${#MENU[@]}-1}" "${MENU[-1]} 5"
expect_sane_terminal
[ -f "$WORK/QZ.XXX" ] || fail "QZ.XXX was not created"
finish
