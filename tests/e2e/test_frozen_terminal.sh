# A terminal that reads nothing (a frozen emulator): a terminating signal at
# the fatal report still ends the program within half a second (the screen's
# last bytes and the line on standard error share it), and a stop signal
# at the menu stops it at the first SIGTSTP, with the terminal's modes back.
source "$(dirname "$0")/lib.sh"
DRIVER="$HERE/frozen_terminal.py"

# The three cases side by side, each in a directory of its own.
mkdir "$WORK/TERM" "$WORK/HUP" "$WORK/stop"
for sig in TERM HUP; do
  (cd "$WORK/$sig" && timeout 60 python3 -B "$DRIVER" "$QZ" report "$sig" > result.txt) &
done
sample_config
mv "$WORK/QUILLZAP.CFG" "$WORK/stop/"
(cd "$WORK/stop" && timeout 60 python3 -B "$DRIVER" "$QZ" stop > result.txt) &
wait

for sig in TERM HUP; do
  result=$(cat "$WORK/$sig/result.txt")
  echo "report, SIG$sig: $result"
  read -r how shown unread signo modes seconds <<<"$result"
  expect_eq "the fatal report showed (SIG$sig)" "$shown" "True"
  [ "${unread:-0}" -ge 4000 ] || fail "the terminal's buffer never filled (SIG$sig, ${unread:-none} bytes waiting)"
  expect_eq "SIG$sig ends the program at a frozen fatal report" "$how" "ended"
  expect_eq "it dies by SIG$sig" "${signo:-}" "$(kill -l "$sig")"
  expect_eq "the local modes are back after SIG$sig" "${modes:-}" "True"
done

result=$(cat "$WORK/stop/result.txt")
echo "stop: $result"
read -r how shown unread modes seconds <<<"$result"
expect_eq "the menu showed" "$shown" "True"
[ "${unread:-0}" -ge 4000 ] || fail "the terminal's buffer never filled (${unread:-none} bytes waiting)"
expect_eq "the first SIGTSTP stops the program at a frozen terminal" "$how" "stopped"
expect_eq "the local modes are back while stopped" "${modes:-}" "True"
finish
