# A window smaller than 80x25 shows a notice; the screen comes back in full.
source "$(dirname "$0")/lib.sh"
sample_config
start
send Enter
wait_for "Enter your choice"
tmx resize-window -t 0 -x 60 -y 20
wait_for "Please make this window at least 80 columns by 25 rows."
tmx resize-window -t 0 -x 80 -y 25
wait_for "Enter your choice"
expect_screen "${MENU[@]}"
type_text 5
expect_eq "exit status" "$(wait_exit)" "0"
finish
