# Keys from a pipe drive a whole run; with output redirected the final screen
# comes out as text; at the end of the input the program stops with status 1.
source "$(dirname "$0")/lib.sh"
GOLDEN=${QZ_GOLDEN_DIR:-$HERE/../golden}
sample_config
cd "$WORK"

printf 'C:\\DL\n1test\n2IBMNET\n37\n4a.zip\nb.arc\nc.txt\n\n5' | "$QZ" > out.txt
expect_eq "status of a complete run" "$?" "0"
cmp -s <(sed '2,3d' TEST.CMD) <(sed '2,3d' "$GOLDEN/typical.cmd") || fail "TEST.CMD differs from the golden file"
expect_eq "last screen row" "$(tail -n 1 out.txt)" "${MENU[-1]} 5"
expect_eq "screen rows" "$(wc -l < out.txt)" "${#MENU[@]}"
grep -q $'\x1b' out.txt && fail "escape sequences in redirected output"

set +e
printf 'C:\\DL\n2FORUM\n4x.zip\n' | "$QZ" > out2.txt
status=$?
set -e
expect_eq "status when the input runs out" "$status" "1"
expect_eq "lines written before the end" "$(wc -l < QZ.XXX)" "13"
expect_eq "last row shows the pending prompt" "$(tail -n 1 out2.txt)" "    Enter Filename to Download:"
# Keys that cannot be read: the line on standard error says so.
mkdir keys.dir
set +e
"$QZ" < keys.dir > /dev/null 2> err.txt
status=$?
set -e
expect_eq "status when the keys cannot be read" "$status" "1"
expect_eq "what failed" "$(cat err.txt)" "quillzap: the keys could not be read from standard input (Is a directory); the run ended there"
# A name typed in UTF-8 is written in UTF-8: code page 437 in, the locale out.
printf 'C:\\DL\n1t\xc3\xa9st\n5' | "$QZ" > /dev/null
[ -f "T$(printf '\xc3\xa9')ST.CMD" ] || fail "TéST.CMD was not made; made: $(ls | tr '\n' ' ')"
finish
