# A whole run typed as a user would; the command file against the golden one.
source "$(dirname "$0")/lib.sh"
GOLDEN=${QZ_GOLDEN_DIR:-$HERE/../golden}
sample_config
start
type_text 'C:\DL'; send Enter
wait_for "Enter your choice"
type_text 1
wait_for "Enter cmd filename:"
expect_eq "prompt on row 22 column 5" "$(row 22)" "    Enter cmd filename:"
type_text test; send Enter
wait_for "Enter your choice"
type_text 2; wait_for "Enter Forum Name (CIS Page):"
type_text IBMNET; send Enter
wait_for "Enter your choice"
type_text 3; wait_for "Enter Library Number:"
type_text 7; send Enter
wait_for "Enter your choice"
type_text 4; wait_for "Enter Filename to Download:"
expect_eq "download prompt" "$(row 22)" "    Enter Filename to Download:"
n=0
for f in a.zip b.arc c.txt; do
  type_text "$f"
  wait_row 22 "    Enter Filename to Download: $f"
  send Enter
  n=$((n + 1))
  # Row 22 was blanked and asked again; the reply's line end left row 23 as it was.
  wait_row 22 "    Enter Filename to Download:"
  expect_eq "row 23 after $f" "$(row 23)" ""
  expect_eq "row 24 after $f" "$(row 24)" ""
done
send Enter
wait_for "Enter your choice"
expect_eq "row 22 cleared by the menu" "$(row 22)" ""
type_text 5
expect_eq "exit status" "$(wait_exit)" "0"
expect_sane_terminal

got="$WORK/TEST.CMD"
[ -f "$got" ] || { fail "TEST.CMD missing"; finish; }
expect_eq "date line" "$(sed -n 2p "$got" | tr -d '\r')" "; $(date +%m-%d-%Y)"
# The time is rounded to the second, so it may stand up to one second ahead of
# the clock; a busy machine may take a while between the choice and this check.
stamp=$(sed -n 3p "$got" | tr -d '\r' | cut -c3-)
now=$(date +%s)
then=$(date -d "$(date +%F) $stamp" +%s 2>/dev/null || echo 0)
[ $((now - then)) -ge -1 ] && [ $((now - then)) -le 60 ] || fail "time line $stamp is not the time of the run"
cmp -s <(sed '2,3d' "$got") <(sed '2,3d' "$GOLDEN/typical.cmd") || fail "TEST.CMD differs from the golden file"
expect_eq "QZ.XXX left empty" "$(stat -c %s "$WORK/QZ.XXX")" "0"
expect_eq "command file mode" "$(stat -c %a "$got")" "600"
finish
