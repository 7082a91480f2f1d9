# When the hand-over itself fails: the fatal report, or the refusal lines.
source "$(dirname "$0")/lib.sh"

# No setup program at all.
start
send Enter
wait_for "Hit any key to return to system"
report=$(row 3)
[[ "$report" =~ ^File\ not\ found\ in\ line\ No\ line\ number\ in\ module\ QUILLZAP\ at\ address\ [0-9A-F]{4}:[0-9A-F]{4}$ ]] ||
  fail "fatal report line: [$report]"
answer_key_prompt
expect_eq "exit status after the fatal report" "$(wait_exit)" "2"
expect_sane_terminal
# Below the report, once the terminal is restored: what to do, in plain words.
wait_for "quillzap: File not found; the setup program QZSETUP.EXE, which writes"
[ "$(screen | grep -c 'quillzap: ')" -eq 1 ] || fail "the plain-words line is shown once"

# A setup file that is no program.
printf 'not a program\n' > "$WORK/QZSETUP.EXE"
chmod +x "$WORK/QZSETUP.EXE"
rm -f "$WORK/exit.txt"
start
send Enter
wait_for "Hit any key to return to system"
answer_key_prompt
expect_eq "exit status when the file is no program" "$(wait_exit)" "255"
expect_eq "first line" "$(row 5)" "run-time error R6006"
expect_eq "second line" "$(row 6)" "- bad format on exec"
expect_sane_terminal
wait_for "quillzap: File not found; the system would not start the setup program"
finish
