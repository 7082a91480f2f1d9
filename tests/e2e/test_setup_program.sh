# The real setup program at the end of a hand-over: five answers, then the next
# run of the main program carries exactly those values. An interrupted setup
# leaves the old configuration as it was.
source "$(dirname "$0")/lib.sh"
needs_exec_through_descriptor
SETUP=$(readlink -f "${QZ_SETUP:?the setup program}")
ln -s "$SETUP" "$WORK/QZSETUP.EXE"

start tail-words
send Enter
answer_key_prompt
wait_for "User ID (no quotes needed):"
type_text '76543,210'; send Enter
wait_for "Password:"
type_text 'open sesame'; send Enter
wait_for "Dial target:"
screen | grep -qF "open sesame" && fail "the password is visible"
expect_eq "password row" "$(screen | grep '^Password:')" "Password: ***********"
type_text '555-1234'; send Enter
wait_for "Closing command (no quotes needed):"
type_text 'CD \'; send Enter
wait_for "Return directory:"
type_text ' C:\TELVANE '; send Enter
expect_eq "setup status" "$(wait_exit)" "0"
expect_sane_terminal
expect_eq "mode of the configuration" "$(stat -c %a "$WORK/QUILLZAP.CFG")" "600"

# The next run reads back what was typed.
(cd "$WORK" && printf 'D\n1check\n5' | "$QZ" > /dev/null) || fail "second run failed"
lines=$(tr -d '\r' < "$WORK/CHECK.CMD")
grep -qxF '  TRANSMIT "76543,210!"' <<< "$lines" || fail "user ID not carried"
grep -qxF '  TRANSMIT "open sesame!"' <<< "$lines" || fail "password not carried"
grep -qxF 'DIAL 555-1234' <<< "$lines" || fail "dial target not carried"
grep -qxF '  CD \' <<< "$lines" || fail "closing command not carried"
grep -qxF '  CHDIR " C:\TELVANE "' <<< "$lines" || fail "return directory not carried"

# SIGTERM at the third question leaves the file byte for byte; so do SIGPWR
# and a real-time signal, which end the run the same way.
cp "$WORK/QUILLZAP.CFG" "$WORK/before.cfg"
declare -A NUM=([TERM]=15 [PWR]=30 [37]=37)
for sig in TERM PWR 37; do
  rm -f "$WORK/exit.txt"
  cat > "$WORK/run.sh" <<SH
cd $(printf '%q' "$WORK")
stty -g > stty.before
$(printf '%q' "$SETUP")
status=\$?
stty -g > stty.after
echo \$status > exit.txt  # last, so a test that sees it finds the modes too
exec sleep 600
SH
  fresh_server
  tmx -f /dev/null new-session -d -x 80 -y 25 -e LANG=C.UTF-8 "bash $WORK/run.sh"
  wait_for "User ID [76543,210] (Enter keeps a value, \"\" empties it):"
  type_text 'changed'; send Enter
  wait_for "Password"
  send Enter
  wait_for "Dial target [555-1234]:"
  type_text '999'
  wait_for "Dial target [555-1234]: 999"
  pkill "-$sig" -P "$(tmx display -p -t 0 '#{pane_pid}')" -x qzsetup
  expect_eq "status after signal $sig" "$(wait_exit)" "$((128 + NUM[$sig]))"
  cmp -s "$WORK/before.cfg" "$WORK/QUILLZAP.CFG" || fail "the configuration changed on signal $sig"
  expect_sane_terminal
done
finish
