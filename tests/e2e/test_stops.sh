# Stops give the terminal back and take it again, and a start in the
# background waits, untouched, for fg.
source "$(dirname "$0")/lib.sh"
sample_config

# SIGTSTP under a job-control shell: the terminal is given back while stopped,
# and taken again, with the screen redrawn, when the shell puts it in front.
rm -f "$WORK/exit.txt" "$WORK/stty.after" "$WORK/stop.txt" "$WORK/go"
cat > "$WORK/run.sh" <<SH
cd $(printf '%q' "$WORK")
stty -g > stty.before
set -m
$(printf '%q' "$QZ")
stty -g > stty.stopped
echo \$? > stop.txt
until [ -e go ]; do sleep 0.05; done
fg > /dev/null
echo \$? > exit.txt
exec sleep 600
SH
fresh_server
tmx -f /dev/null new-session -d -x 80 -y 25 -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 "bash $WORK/run.sh"
tmx set-option -g status off
wait_for "Enter Download Directory for this file:"
tty=$(tmx display -p -t 0 '#{pane_tty}')
type_text 'ab'
wait_row 1 "Enter Download Directory for this file: ab"
qz_signal TSTP
for _ in $(seq 1 100); do [ -s "$WORK/stop.txt" ] && break; sleep 0.05; done
expect_eq "modes while stopped" "$(cat "$WORK/stty.stopped")" "$(cat "$WORK/stty.before")"
expect_eq "cursor shown while stopped" "$(cursor_shown)" "1"
printf 'scribble\r\n' > "$tty"
touch "$WORK/go"
for _ in $(seq 1 200); do screen | grep -q scribble || break; sleep 0.05; done
screen | grep -q scribble && fail "the screen was not redrawn"
expect_eq "row 1 after the resume" "$(row 1)" "Enter Download Directory for this file: ab"
send Left
type_text 'X'
wait_row 1 "Enter Download Directory for this file: aX"
[ "$(stty -g < "$tty")" != "$(cat "$WORK/stty.before")" ] || fail "raw mode was not taken again"
send Enter
wait_for "Enter your choice"
type_text 5
expect_eq "status after a stop and a resume" "$(wait_exit)" "0"
# Started in the background of an interactive shell: it stops (SIGTTOU) before
# anything reaches the terminal, the shell's screen and modes untouched; after
# fg it takes the terminal and runs.
rm -f "$WORK/exit.txt"
fresh_server
tmx -f /dev/null new-session -d -x 80 -y 25 -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 "bash --norc -i"
tmx set-option -g status off
sleep 0.5
send "cd $(printf '%q' "$WORK")" Enter
send "clear; echo shell-screen; stty -g > stty.shell; $(printf '%q' "$QZ") &" Enter
stopped=no
for _ in $(seq 1 400); do  # up to 20 s: a sanitizer build starts slowly
  pid=$(pgrep -P "$(tmx display -p -t 0 '#{pane_pid}')" -x quillzap || true)
  if [ -n "$pid" ] && [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = T ]; then
    stopped=yes
    break
  fi
  sleep 0.05
done
expect_eq "stopped before it touched the terminal" "$stopped" "yes"
expect_eq "the shell's screen, left as it was" "$(row 1)" "shell-screen"
screen | grep -q "Enter Download Directory" && fail "the first prompt was drawn from the background"
send "stty -g > stty.stopped" Enter
sleep 0.3
expect_eq "the shell's modes while stopped" "$(cat "$WORK/stty.stopped")" "$(cat "$WORK/stty.shell")"
send "fg; echo \$? > exit.txt" Enter
wait_for "Enter Download Directory for this file:"
type_text 'bg'
wait_row 1 "Enter Download Directory for this file: bg"
send Enter
wait_for "Enter your choice"
type_text 5
expect_eq "status after a start in the background" "$(wait_exit)" "0"
finish
