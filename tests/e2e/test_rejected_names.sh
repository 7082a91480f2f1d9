# Names the file system cannot take hand over to the setup program, and the file
# closed before keeps what it held.
source "$(dirname "$0")/lib.sh"
sample_config
standin_setup
cd "$WORK"
for name in abcdefghi a.b "" TEST.CMD nodir/x; do
  rm -f QZ.XXX setup.args
  set +e
  printf 'D\n2FORUM\n1%s\n' "$name" | "$QZ" > /dev/null
  status=$?
  set -e
  expect_eq "status for [$name] is the setup program's" "$status" "42"
  [ -f setup.args ] || fail "no hand-over for [$name]"
  expect_eq "QZ.XXX kept for [$name]" "$(tr -d '\r' < QZ.XXX | tr '\n' '|')" 'TRANSMIT "GO FORUM!"|WAITFOR "^G"|'
done
ls ./*.CMD 2>/dev/null && fail "a command file was made"
finish
