# The README's sample of a first run in a directory without QUILLZAP.CFG is
# what the program shows and says: the screen's lines (the address of the
# failure aside, which moves as the program changes) and the line on
# standard error, with the README's /usr/bin standing for the directory of the
# program under test, where the qzsetup beside it is.
source "$(dirname "$0")/lib.sh"
readme="$HERE/../../README.md"
[ -f "$readme" ] || { echo "skipped: no README.md beside the tests"; exit 77; }
sample=$(sed -n '/^<!-- sample:begin -->$/,/^<!-- sample:end -->$/p' "$readme" | sed '1,2d;$d' | sed '$d')
[ -n "$sample" ] || fail "the README has no sample between its sample marks"
at=$(dirname "$QZ")
address='[0-9A-F]\{4\}:[0-9A-F]\{4\}'
# The README's lines, with the address and the directory made the run's own.
wanted_screen=$(sed -n '1,/^Hit any key/p' <<< "$sample" | sed "s/at address $address\$/at address ADDRESS/")
wanted_stderr=$(sed '1,/^Hit any key/d' <<< "$sample" | tr -d '\n' | sed "s|/usr/bin/qzsetup|$at/qzsetup|g")

REDIRECT='2> err.txt' start
type_text 'C:\DL'
send Enter
wait_for "Hit any key to return to system"
shown=$(screen | sed -e 's/ *$//' | cat -s | sed -n '1,/^Hit any key/p' | sed "s/at address $address\$/at address ADDRESS/")
answer_key_prompt
expect_eq "exit status" "$(wait_exit)" "2"
expect_eq "the screen, as the README shows it" "$shown" "$wanted_screen"
expect_eq "standard error, as the README shows it (joined)" "$(tr -d '\n' < "$WORK/err.txt")" "$wanted_stderr"
finish
