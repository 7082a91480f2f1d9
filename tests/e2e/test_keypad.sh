# The keypad in its application mode, which the program turns on: Enter and
# / * - + and the digits type what a PC's keypad types.
source "$(dirname "$0")/lib.sh"
sample_config
start

type_text 'a'
send KP/
type_text 'b'
send KP* KP- KP+ KP1 KP. KP0
wait_for 'file: a/b*-+1.0'
send KPEnter
wait_for "Enter your choice"
type_text 1
wait_for "Enter cmd filename:"
type_text K
send KPEnter
wait_for "Enter your choice"
type_text 5
expect_eq "exit status" "$(wait_exit)" "0"
expect_eq "the reply in the command file" "$(sed -n 7p "$WORK/K.CMD" | od -An -c -w64 | tr -s ' ')" \
  ' C H D I R " a / b * - + 1 . 0 " \r \n'
expect_sane_terminal
finish
