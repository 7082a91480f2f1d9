# A window smaller than 80x25 shows a notice and the last rows that fit; the
# screen comes back in full.
source "$(dirname "$0")/lib.sh"
sample_config
start
send Enter
wait_for "Enter your choice"
tmx resize-window -t 0 -x 60 -y 20
wait_for "Please make this window at least 80 columns by 25 rows."
wait_for "Enter your choice"  # what awaits an answer stays in sight
expect_eq "cursor hidden under the notice" "$(cursor_shown)" "0"
tmx resize-window -t 0 -x 80 -y 25
for _ in $(seq 1 200); do screen | grep -qF "Please make this window" || break; sleep 0.05; done
expect_screen "${MENU[@]}"
type_text 5
expect_eq "exit status" "$(wait_exit)" "0"
finish
