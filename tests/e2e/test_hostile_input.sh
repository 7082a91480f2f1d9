# Hostile input and an unlucky environment, with keys from a pipe: malformed
# bytes inject nothing, closed or scarce descriptors do not hang the program,
# and a hand-over never passes the rest of the keys to the setup program.
source "$(dirname "$0")/lib.sh"
SETUP=$(readlink -f "${QZ_SETUP:?the setup program}")
sample_config
cd "$WORK"


# Lines end in CR LF, and no CR or LF stands anywhere else.
only_crlf_lines() {  # file, what
  LC_ALL=C awk 'BEGIN { RS = "\r\n" } /\r|\n/ { bad = 1 } END { exit bad }' "$1" || fail "$2: a bare CR or LF in $1"
}

# Overlong forms of LF, CR, Esc and Ctrl-C, a surrogate, a NUL: each is refused.
for bytes in '\xc0\x8a' '\xe0\x80\x8a' '\xf0\x80\x80\x8a' '\xc0\x8d' '\xc0\x9b' '\xc0\x83' '\xed\xa0\x80' '\x00'; do
  rm -f TEST.CMD
  printf "C:\\\\DL\r1test\r4ab${bytes}HANGUP\r\r5" | timeout 10 "$QZ" > out.txt
  expect_eq "status with $bytes" "$?" "0"
  only_crlf_lines TEST.CMD "$bytes"
  grep -a -q $'^HANGUP\r$' TEST.CMD && fail "$bytes injected a line of its own"
  grep -a -q 'abHANGUP' TEST.CMD || fail "$bytes: the rest of the reply was lost"
done

# A closed standard input reads as its end; nothing hangs.
set +e
timeout 10 "$QZ" <&- > out.txt
expect_eq "status with standard input closed" "$?" "1"
timeout 10 "$QZ" < /dev/null >&- 2>&-
expect_eq "status with output and error closed" "$?" "1"
set -e

# Five descriptors are enough: the three standard ones, the directory a file is
# opened in and the file. (What the test runner leaks is closed first. The
# sanitizers' runtime needs descriptors of its own, so their build is let off.)
if [ "${QZ_SANITIZED:-0}" != 1 ]; then
  rm -f TEST.CMD
  printf 'C:\\DL\r1test\r5' > keys.txt
  set +e
  timeout 10 bash -c 'exec < keys.txt > out.txt 3>&- 4>&- && ulimit -n 5 && exec "$0"' "$QZ"
  expect_eq "status with ulimit -n 5" "$?" "0"
  set -e
  expect_eq "command file with ulimit -n 5" "$(grep -ac 'DIAL' TEST.CMD)" "1"
fi

# A rejected name hands over; the setup program reads none of the piped keys,
# whether the run has a controlling terminal or none.
if ! runs_through_descriptor; then
  echo "skipped: the hand-over's cases: $NO_EXEC_THROUGH_DESCRIPTOR"
  finish
  exit 0
fi
cat > QZSETUP.EXE <<'SH'
#!/bin/sh
timeout 1 cat > setup.stdin 2>/dev/null
exit 42
SH
chmod 755 QZSETUP.EXE
cp QUILLZAP.CFG before.cfg
set +e
setsid -w sh -c 'printf "C:\\\\DL\r1abcdefghi\rsecret\r4n382.zip\r" | timeout 10 "$0" > out.txt' "$QZ"
status=$?
set -e
expect_eq "status of the setup program" "$status" "42"
expect_eq "bytes the setup program read" "$(wc -c < setup.stdin)" "0"
cmp -s before.cfg QUILLZAP.CFG || fail "QUILLZAP.CFG changed"

# The real setup program, given nothing, writes nothing and says so.
ln -sf "$SETUP" QZSETUP.EXE
set +e
setsid -w sh -c 'printf "C:\\\\DL\r1abcdefghi\r" | timeout 10 "$0" > out.txt' "$QZ"
status=$?
set -e
expect_eq "status of qzsetup without answers" "$status" "1"
grep -qF "Input ended before all five settings were given; QUILLZAP.CFG is unchanged." out.txt ||
  fail "qzsetup did not say why it wrote nothing"
cmp -s before.cfg QUILLZAP.CFG || fail "QUILLZAP.CFG changed under qzsetup"

# With a terminal: the setup program gets the terminal, not the pipe.
rm -f QZSETUP.EXE  # a link to the real one, not to be written through
cat > QZSETUP.EXE <<'SH'
#!/bin/sh
[ -t 0 ] && echo tty > setup.tty
timeout 1 cat > setup.stdin 2>/dev/null
exit 42
SH
chmod 755 QZSETUP.EXE
cat > run.sh <<SH
cd $(printf '%q' "$WORK")
printf 'C:\\\\DL\r1abcdefghi\rsecret\r4n382.zip\r' | $(printf '%q' "$QZ")
echo \$? > exit.txt
exec sleep 600
SH
fresh_server
tmx -f /dev/null new-session -d -x 80 -y 25 "bash $WORK/run.sh"
expect_eq "status of the setup program in a terminal" "$(wait_exit)" "42"
expect_eq "the setup program's input" "$(cat setup.tty 2>/dev/null)" "tty"
expect_eq "bytes it read from the terminal" "$(wc -c < setup.stdin)" "0"
cmp -s before.cfg QUILLZAP.CFG || fail "QUILLZAP.CFG changed"
finish
