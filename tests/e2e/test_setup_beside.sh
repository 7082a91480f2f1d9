# Where nothing is set up, the way out names the qzsetup beside the program
# only when that is a program: a directory of that name beside it is never
# named as the one to run. Keys come from a pipe, so no key prompt waits.
source "$(dirname "$0")/lib.sh"
[ -n "${QZ_SETUP:-}" ] || { echo "skipped: no setup program (QZ_SETUP)"; exit 77; }
mkdir -m 700 "$WORK/empty"
for beside in program directory; do
  B="$WORK/bin-$beside"
  mkdir -m 700 "$B"
  cp "$QZ" "$B/quillzap"
  if [ "$beside" = program ]; then cp "$QZ_SETUP" "$B/qzsetup"; else mkdir -m 755 "$B/qzsetup"; fi
  set +e
  (cd "$WORK/empty" && printf 'C:\\DL\r' | timeout 10 "$B/quillzap" > out.txt 2>&1)
  status=$?
  set -e
  expect_eq "status where nothing is set up, a $beside beside the program" "$status" "2"
  grep -aq "File not found; the setup program" "$WORK/empty/out.txt" || fail "no line that says what to do ($beside)"
  if [ "$beside" = program ]; then
    grep -aqF "run $B/qzsetup here" "$WORK/empty/out.txt" ||
      fail "the qzsetup beside the program was not named: $(head -c 400 "$WORK/empty/out.txt")"
  else
    grep -aF "$B/qzsetup" "$WORK/empty/out.txt" && fail "a directory named qzsetup was named as the setup program"
  fi
done
finish
