# Standard input closed by whoever started the program: it reads as an input
# that has ended, on a terminal and redirected alike. Nothing the program opens
# (its settings, the command file) may take descriptor 0 and be read as keys,
# and a closed descriptor is never waited on.
source "$(dirname "$0")/lib.sh"
sample_config
REDIRECT='<&-' start
expect_eq "status on a terminal with input closed" "$(wait_exit)" "1"
expect_screen "Enter Download Directory for this file:"
expect_sane_terminal

cd "$WORK"
set +e
timeout -k 2 10 "$QZ" <&- > out.txt
status=$?
set -e
expect_eq "status redirected with input closed" "$status" "1"
expect_eq "the redirected screen" "$(cat out.txt)" "Enter Download Directory for this file:"
[ -e QZ.XXX ] && fail "QZ.XXX was made although no download directory was given"
finish
