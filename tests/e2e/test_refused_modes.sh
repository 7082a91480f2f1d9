# A terminal that will not tell its modes, or will not take raw input (EIO):
# the run ends at once with one line that says so and status 1, nothing drawn
# and nothing written, instead of going on with echo over the screen and keys
# that come only in lines.
source "$(dirname "$0")/lib.sh"
sample_config
SHIM=${QZ_MODES_SHIM:-}
[ -n "$SHIM" ] && [ -f "$SHIM" ] || fail "no library that refuses the modes (QZ_MODES_SHIM): not tried"
REAL=$QZ
QZ=$WORK/refusing.sh  # the program, with the library preloaded into it alone
for which in get set; do
  rm -f "$WORK/exit.txt" "$WORK/err.txt" "$WORK/refused" "$WORK/QZ.XXX"
  cat > "$QZ" <<SH
#!/bin/sh
exec env LD_PRELOAD=$(printf '%q' "$SHIM") QZ_FAIL_MODES=$which QZ_FAIL_MARK=$(printf '%q' "$WORK/refused") $(printf '%q' "$REAL") "\$@" 2> err.txt
SH
  chmod +x "$QZ"
  fresh_server
  cd "$WORK"
  tmx -f /dev/null new-session -d -x 80 -y 25 -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 "bash -c '$QZ; echo \$? > exit.txt; exec sleep 600'"
  status=$(wait_exit)
  if [ ! -e "$WORK/refused" ]; then
    echo "the $which case skipped: the library was not loaded (a static program)"
    continue
  fi
  expect_eq "status when tc${which}attr is refused" "$status" "1"
  expect_eq "the line when tc${which}attr is refused" "$(cat "$WORK/err.txt")" \
    "quillzap: the terminal would not take raw input (Input/output error), so keys cannot be read one at a time; nothing was written"
  screen | grep -q "Enter Download Directory" && fail "the first prompt was drawn with tc${which}attr refused"
  [ -e "$WORK/QZ.XXX" ] && fail "QZ.XXX was made with tc${which}attr refused"
done
finish
