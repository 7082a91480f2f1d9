# A file-size limit stands in for a full disk: the command file keeps an exact
# prefix of its lines and the hand-over follows.
source "$(dirname "$0")/lib.sh"
sample_config
standin_setup
PRE='ulimit -f 2' start   # 2 KiB
type_text 'C:\DL'; send Enter
wait_for "Enter your choice"
type_text 1; wait_for "Enter cmd filename:"
type_text full; send Enter
wait_for "Enter your choice"
type_text 4; wait_for "Enter Filename to Download:"
for i in $(seq 1 12); do type_text "file$i.zip"; send Enter; done
send Enter
wait_for "Enter your choice"
type_text 5
answer_key_prompt
expect_eq "status is the setup program's" "$(wait_exit)" "42"
expect_eq "file size" "$(stat -c %s "$WORK/FULL.CMD")" "2048"

# What the whole file would have held, from a run without the limit.
mkdir "$WORK/free" && cp "$WORK/QUILLZAP.CFG" "$WORK/free/"
{ printf 'C:\\DL\r1full\r4'; for i in $(seq 1 12); do printf 'file%s.zip\r' "$i"; done; printf '\r5'; } |
  (cd "$WORK/free" && "$QZ" >/dev/null) || fail "the run without a limit failed"
cmp -s <(head -c 2048 "$WORK/free/FULL.CMD" | sed '2,3d') <(sed '2,3d' "$WORK/FULL.CMD") ||
  fail "the limited file is not a prefix of the whole one"
expect_sane_terminal

# A really full disk: a small tmpfs in a private mount namespace (needs root).
if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  mkdir "$WORK/small"
  input="$WORK/input.txt"
  { printf 'C:\\DL\r1full\r4'; for i in $(seq 1 200); do printf 'file%s.zip\r' "$i"; done; printf '\r5'; } > "$input"
  mkdir "$WORK/free2" && cp "$WORK/QUILLZAP.CFG" "$WORK/free2/"
  (cd "$WORK/free2" && "$QZ" < "$input" > /dev/null) || fail "the run without a limit failed"
  set +e
  unshare -m sh -c 'mount -t tmpfs -o size=16k,mode=0755 tmpfs "$1" && cp "$2/QUILLZAP.CFG" "$2/QZSETUP.EXE" "$1/" &&
    cd "$1" && "$3" < "$4" > /dev/null 2>&1; echo $? > "$2/tmpfs.status"; cp FULL.CMD "$2/tmpfs.cmd"' \
    sh "$WORK/small" "$WORK" "$QZ" "$input"
  set -e
  expect_eq "status on a full tmpfs is the setup program's" "$(cat "$WORK/tmpfs.status")" "42"
  size=$(stat -c %s "$WORK/tmpfs.cmd")
  whole=$(stat -c %s "$WORK/free2/FULL.CMD")
  [ "$size" -gt 0 ] && [ "$size" -lt "$whole" ] || fail "tmpfs file size $size of $whole"
  cmp -s <(head -c "$size" "$WORK/free2/FULL.CMD" | sed '2,3d') <(sed '2,3d' "$WORK/tmpfs.cmd") ||
    fail "the file on the full tmpfs is not a prefix of the whole one"
else
  echo "not root or no mount namespaces here: tmpfs part skipped"
fi
finish
