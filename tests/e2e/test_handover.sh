# No configuration: the download directory first, the key prompt, then the setup
# program in this program's place with its arguments and environment.
source "$(dirname "$0")/lib.sh"
needs_exec_through_descriptor
standin_setup
mv "$WORK/QZSETUP.EXE" "$WORK/qzsetup.exe"  # found whatever its case
start -a "two words"
type_text 'C:\DL'; send Enter
wait_for "Hit any key to return to system"
expect_eq "row 1" "$(row 1)" 'Enter Download Directory for this file: C:\DL'
expect_eq "row 3" "$(row 3)" "Hit any key to return to system"
[ -f "$WORK/setup.args" ] && fail "the setup program started before the key"
answer_key_prompt
expect_eq "status seen is the setup program's" "$(wait_exit)" "42"
# The very file that was vetted runs, through its descriptor: a script sees
# itself as /dev/fd/N.
expect_eq "arguments" "$(tail -n +2 "$WORK/setup.args" 2>/dev/null | tr '\n' '|')" "-a|two words|"
head -n 1 "$WORK/setup.args" | grep -qE '^/dev/fd/[0-9]+$' || fail "the script did not run from its descriptor"
expect_eq "environment" "$(cat "$WORK/setup.env" 2>/dev/null)" "marked"
expect_eq "screen left as it was" "$(row 3)" "Hit any key to return to system"
cmp -s "$WORK/stty.before" "$WORK/setup.stty" || fail "the setup program got a terminal in other modes"
# Nothing blocked, nothing ignored that the shell did not: the signals as they were.
expect_eq "signals of the setup program" "$(cat "$WORK/setup.sigs" 2>/dev/null)" "$(cat "$WORK/sigs.before")"
# No descriptor of this program's reaches the setup program but 0 to 2 and,
# for a script, the one its interpreter reads it through.
leaks=$(awk '$(NF-1) == "->" { fd = $(NF-2); to = $NF;
  if (fd > 2 && to !~ /\/QZSETUP\.EXE$|\/qzsetup\.exe$/ && to !~ /^\/proc\/[0-9]+\/fd$/) print fd " -> " to }' \
  "$WORK/setup.fds" 2>/dev/null)
[ -s "$WORK/setup.fds" ] || fail "the setup program's descriptors were not recorded"
expect_eq "descriptors the setup program inherited" "$leaks" ""
expect_sane_terminal
finish
