# The program on other terminals and locales: line drawing outside UTF-8, an
# unknown type, a type that cannot move the cursor, a slow link's Esc, and the
# cursor left on a fresh line by a crash.
source "$(dirname "$0")/lib.sh"
sample_config

run_with() {  # ENV... : starts the program in a fresh terminal with those variables
  rm -f "$WORK/exit.txt" "$WORK/stty.after" "$WORK/err.txt" "$WORK/QZ.XXX"
  local exports="" e
  # tmux sets TERM itself, so the variables are set inside the pane.
  for e in "$@"; do exports+="export $(printf '%q' "$e")"$'\n'; done
  cat > "$WORK/run.sh" <<SH
cd $(printf '%q' "$WORK")
$exports
stty -g > stty.before
$(printf '%q' "$QZ") 2> err.txt
status=\$?
stty -g > stty.after
echo \$status > exit.txt
exec sleep 600
SH
  fresh_server
  tmx -f /dev/null new-session -d -x 80 -y 25 "bash $WORK/run.sh"
  tmx set-option -g status off
}

# tmux's own type in the C locale: boxes in the terminal's line drawing, which
# works only once enacs has been sent (capture-pane -e marks those cells with SO).
row_cells() { tmx capture-pane -p -e -t 0 | sed -n "${1}p"; }
SO=$'\x0e'
run_with TERM=screen LANG=C LC_ALL=C
wait_for "Enter Download Directory for this file:"
send Enter
wait_for "Enter your choice"
row_cells 5 | grep -qF "${SO}lqqqqqqqqqk" || fail "row 5 is not line drawing: $(row_cells 5 | od -c | head -2)"
row_cells 6 | grep -qF "${SO}lqqqqqqqu" || fail "row 6 is not line drawing"
rule=$(printf '%s\n' "${MENU[@]}" | grep -nF "╟" | cut -d: -f1)  # the rule's row, as the menu's picture has it
row_cells "$rule" | grep -qF "${SO}tqqqqqqqqqqqqqqqqqqqqqqqqqu" || fail "the rule (row $rule) is not line drawing"
expect_eq "the prompt" "$(row "$(row_of "Enter your choice")" | sed 's/ *$//')" "                         Enter your choice qqqq>"
type_text 5
expect_eq "status" "$(wait_exit)" "0"

# A type with no description installed gets ANSI sequences.
run_with TERM=qz-no-such-terminal LANG=C.UTF-8 LC_ALL=C.UTF-8
wait_for "Enter Download Directory for this file:"
send Enter
wait_for "Enter your choice"
expect_screen "${MENU[@]}"
type_text 5
expect_eq "status with an unknown type" "$(wait_exit)" "0"

# A type that cannot move the cursor is refused before anything is read or made.
run_with TERM=dumb LANG=C.UTF-8
expect_eq "status with TERM=dumb" "$(wait_exit)" "1"
expect_eq "the refusal" "$(cat "$WORK/err.txt")" \
  'quillzap: the terminal type "dumb" cannot move the cursor (its description has no cup); use a terminal that can, such as xterm'
[ -e "$WORK/QZ.XXX" ] && fail "QZ.XXX was made for a refused terminal"
expect_sane_terminal

# A printer's type (the one Emacs's shell buffer sets) is refused the same way.
run_with TERM=dumb-emacs-ansi LANG=C.UTF-8
expect_eq "status with a hard-copy type" "$(wait_exit)" "1"
expect_eq "the refusal of a printer" "$(cat "$WORK/err.txt")" \
  'quillzap: the terminal type "dumb-emacs-ansi" is a printer (hard copy) and cannot show a screen; use a terminal, such as xterm'
[ -e "$WORK/QZ.XXX" ] && fail "QZ.XXX was made for a printer"

# ESCDELAY: an arrow whose bytes come 300 ms apart is still an arrow.
run_with ESCDELAY=1000 LANG=C.UTF-8 LC_ALL=C.UTF-8
wait_for "Enter Download Directory for this file:"
type_text abc
wait_row 1 "Enter Download Directory for this file: abc"
send Escape
sleep 0.3
type_text '[D'
type_text X
wait_row 1 "Enter Download Directory for this file: abX"
qz_signal TERM
expect_eq "status after SIGTERM" "$(wait_exit)" "143"

# A delay past a second: bytes 200 ms after the Esc still make an arrow, and a
# lone Esc is still an Esc once the delay is over (it clears the reply).
run_with ESCDELAY=1500 LANG=C.UTF-8 LC_ALL=C.UTF-8
wait_for "Enter Download Directory for this file:"
type_text abc
wait_row 1 "Enter Download Directory for this file: abc"
send Escape
sleep 0.2
type_text '[D'
type_text X
wait_row 1 "Enter Download Directory for this file: abX"
send Escape
wait_row 1 "Enter Download Directory for this file:"
type_text d
wait_row 1 "Enter Download Directory for this file: d"
qz_signal TERM
expect_eq "status after SIGTERM" "$(wait_exit)" "143"

# A crash: the shell's report starts a fresh line below the text.
run_with LANG=C.UTF-8 LC_ALL=C.UTF-8
wait_for "Enter Download Directory for this file:"
type_text dir
wait_row 1 "Enter Download Directory for this file: dir"
qz_signal SEGV
expect_eq "status after SIGSEGV" "$(wait_exit)" "139"
expect_eq "row 1 after the crash" "$(row 1)" "Enter Download Directory for this file: dir"
[ -n "$(row 2)" ] || fail "the shell's report is not on row 2"
expect_sane_terminal
finish
