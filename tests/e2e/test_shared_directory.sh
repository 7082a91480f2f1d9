# A directory that others can write, run as root with uid 65534 as the one who
# plants files: nothing of the user's reaches the planted files, nothing planted
# is trusted or run. Keys come from a pipe, so no key prompt waits.
source "$(dirname "$0")/lib.sh"
needs_root_and_setpriv
chmod 711 "$WORK"
as_other() { setpriv --reuid=65534 --regid=65534 --clear-groups sh -c "$1"; }

# A fresh shared directory with the user's configuration and a stand-in setup
# program that leaves a mark and exits 42. In a directory others may write,
# sticky or not, the setup program is never run (anyone may have moved a
# program of root's in): a failure there ends in the fatal report, status 2.
# Numbered, never drawn at random: two of the same number would meet.
FRESH=0
fresh() {  # mode
  FRESH=$((FRESH + 1))
  D="$WORK/d$FRESH"
  mkdir -m "$1" "$D"
  printf 'U\r\nSECRET\r\nD\r\nC\r\nR\r\n' > "$D/QUILLZAP.CFG"
  printf '#!/bin/sh\ntouch ran.setup\nexit 42\n' > "$D/QZSETUP.EXE"
  chmod 755 "$D/QZSETUP.EXE"
}
run_qz() {  # keys
  set +e
  (cd "$D" && printf '%b' "$1" | timeout 10 "$QZ" > out.txt 2>&1)
  status=$?
  set -e
}

# 1. A command file planted in advance, open to all, receives nothing.
fresh 1777
as_other "cd '$D' && printf 'theirs\r\n' > TEST.CMD && chmod 666 TEST.CMD"
run_qz 'C:\\DL\r1test\r5'
expect_eq "status: the fatal report" "$status" "2"
expect_eq "planted command file" "$(cat "$D/TEST.CMD")" $'theirs\r'
expect_eq "its owner" "$(stat -c %u "$D/TEST.CMD")" "65534"

# 2. A planted configuration is not read: the setup program takes over at once.
fresh 1777
rm "$D/QUILLZAP.CFG"
as_other "cd '$D' && printf 'U\r\nP\r\n666\r\nrm -rf ~\r\nR\r\n' > QUILLZAP.CFG"
run_qz 'C:\\DL\r1mine\r5'
expect_eq "status with another user's configuration" "$status" "2"
[ -e "$D/MINE.CMD" ] && fail "a command file was made from another user's configuration"
fresh 1777
chmod 666 "$D/QUILLZAP.CFG"
run_qz 'C:\\DL\r1mine\r5'
expect_eq "status with a configuration others may change" "$status" "2"

# 3. In a directory anyone may change (no sticky bit) the setup program is not run.
fresh 777
rm "$D/QUILLZAP.CFG"
run_qz 'C:\\DL\r'
expect_eq "status: the fatal report" "$status" "2"
grep -aq "Path/File access error in line No line number in module QUILLZAP" "$D/out.txt" ||
  fail "no fatal report for a setup program others may swap"
[ -e "$D/ran.setup" ] && fail "the setup program ran from a directory others may change"

# 4. Another user's link in a directory part of the name is not followed.
fresh 1777
mkdir -m 700 "$WORK/victim"
printf 'the user'"'"'s own\r\n' > "$WORK/victim/DAILY.CMD"
as_other "cd '$D' && ln -s '$WORK/victim' sub"
run_qz 'C:\\DL\r1sub\\daily\r5'
expect_eq "status after a planted directory link" "$status" "2"
expect_eq "the user's file behind it" "$(cat "$WORK/victim/DAILY.CMD")" $'the user\'s own\r'

# 5. A second name: another user hard-links a file of root's that all may
# write (0666) as the command file, and root's copy of a program as the setup
# program. Neither is written or run.
fresh 1777
printf 'old\r\n' > "$WORK/root.file"
chmod 666 "$WORK/root.file"
as_other "ln '$WORK/root.file' '$D/TEST.CMD'"
run_qz 'C:\\DL\r1test\r5'
expect_eq "status after a command file with a second name" "$status" "2"
expect_eq "the file behind the second name" "$(cat "$WORK/root.file")" $'old\r'
fresh 755
rm "$D/QUILLZAP.CFG" "$D/QZSETUP.EXE"
# A copy of root's in the scratch directory: /usr/bin may be on another file
# system than /tmp (a tmpfs), and a hard link cannot cross one.
cp "$(command -v id)" "$WORK/id.root"
chmod 755 "$WORK/id.root"
ln "$WORK/id.root" "$D/QZSETUP.EXE"
run_qz 'C:\\DL\r'
expect_eq "status with a setup program that has a second name" "$status" "2"
grep -aq "^uid=" "$D/out.txt" && fail "a second name of a program ran as the setup program"
grep -aq "or it has a second name (a hard link)" "$D/out.txt" || fail "the line on standard error does not say why"

# 5a. Another user moves one of root's files that all may read (0644, left in
# a directory of theirs) into a sticky directory as TEST.CMD: the file is
# root's, so it is written, but it is root's alone before the password goes
# in, and the mover reads nothing of it.
fresh 1777
mkdir -m 755 "$WORK/theirs0"
printf 'old\r\n' > "$WORK/theirs0/notes"
chmod 644 "$WORK/theirs0/notes"
chown 65534:65534 "$WORK/theirs0"
as_other "mv '$WORK/theirs0/notes' '$D/TEST.CMD'"
run_qz 'C:\\DL\r1test\r5'
expect_eq "status with root's file moved in as the command file" "$status" "0"
grep -aq 'TRANSMIT "SECRET!"' "$D/TEST.CMD" || fail "the command file was not written"
expect_eq "its mode once written" "$(stat -c %a "$D/TEST.CMD")" "600"
got=$({ as_other "cat '$D/TEST.CMD'" 2> /dev/null || true; } | wc -c)
expect_eq "bytes the mover could read of it" "$got" "0"

# 5b. In a sticky directory another user moves in a program of root's (from a
# directory of their own, where root left it) as QZSETUP.EXE: root does not
# run it, and the line on standard error says why.
fresh 1777
rm "$D/QUILLZAP.CFG" "$D/QZSETUP.EXE"
mkdir -m 755 "$WORK/theirs"
cp "$(command -v id)" "$WORK/theirs/tool"
chmod 755 "$WORK/theirs/tool"
chown 65534:65534 "$WORK/theirs"
as_other "mv '$WORK/theirs/tool' '$D/QZSETUP.EXE'"
expect_eq "the moved program's owner" "$(stat -c %u "$D/QZSETUP.EXE")" "0"
run_qz 'C:\\DL\r'
expect_eq "status with root's program moved into a sticky directory" "$status" "2"
grep -aq "^uid=" "$D/out.txt" && fail "root's program moved in by another user ran as the setup program"
grep -aqF "the current directory $D is one that other users may write, so the setup program QZSETUP.EXE is not run there: run quillzap in a directory of your own" "$D/out.txt" ||
  fail "the line on standard error does not say why: $(cat "$D/out.txt")"

# 6. In a directory anyone may change, another user moves one of the user's
# old command files in as QUILLZAP.CFG: it is not read.
fresh 777
rm "$D/QUILLZAP.CFG"
printf 'DIAL ; 06:53:32\r\nX\r\nY\r\nZ\r\nW\r\n' > "$D/OLD.CMD"
as_other "mv '$D/OLD.CMD' '$D/QUILLZAP.CFG'"
run_qz 'C:\\DL\r1mine\r5'
expect_eq "status with a configuration in a directory others may change" "$status" "2"
[ -e "$D/MINE.CMD" ] && fail "a command file was made from a configuration others could have put there"
grep -aq "^quillzap: Path/File access error; " "$D/out.txt" || fail "the configuration was not refused"
grep -aqF "the current directory $D is one that other users may write, so the setup program QZSETUP.EXE is not run there, nor QUILLZAP.CFG read: run quillzap in a directory of your own" "$D/out.txt" ||
  fail "the line does not say that the directory is what is wrong: $(cat "$D/out.txt")"

# 7. qzsetup, run by a third user, cannot replace another user's QUILLZAP.CFG
# in a sticky directory, nor in one anyone may change (no sticky bit): it says
# so before the first question, naming what is wrong there (who owns the file;
# the directory).
for mode in 1777 777; do
  fresh $mode
  rm "$D/QUILLZAP.CFG"
  as_other "printf 'a\r\nb\r\nc\r\nd\r\ne\r\n' > '$D/QUILLZAP.CFG'"
  set +e
  (cd "$D" && printf 'u\rp\rd\rc\rr\r' | timeout 10 setpriv --reuid=4242 --regid=4242 --clear-groups "$QZ_SETUP" > out.txt 2>&1)
  status=$?
  set -e
  expect_eq "qzsetup's status ($mode)" "$status" "1"
  if [ $mode = 1777 ]; then
    grep -aq "belongs to another user, and th" "$D/out.txt" || fail "qzsetup did not say why it cannot write"
  else
    # The line wraps at 80 columns on the screen.
    tr '\r\n' '  ' < "$D/out.txt" | tr -s ' ' | grep -aqF "the directory $D can be changed by other users" ||
      fail "qzsetup did not name the directory as what is wrong: $(head -c 400 "$D/out.txt")"
    grep -aq "sticky" "$D/out.txt" && fail "qzsetup called a directory without the sticky bit sticky"
  fi
  grep -aq "User ID" "$D/out.txt" && fail "qzsetup asked a question it could not use ($mode)"
  expect_eq "the other user's file ($mode)" "$(cat "$D/QUILLZAP.CFG")" $'a\r\nb\r\nc\r\nd\r\ne\r'
done

# 8. A terminal description planted in $HOME/.terminfo: its strings never reach
# the terminal (here an OSC title in smkx), and the setup program still gets
# HOME as it was. The user's own description there is used.
infocmp -x xterm | sed -e '1,/^[^#]/s/^[^#|]*|/qzplanted|/' -e 's/smkx=[^,]*,/smkx=\\E]0;PLANTED\\007\\E[?1h\\E=,/' > "$WORK/planted.ti"
mkdir -m 777 "$WORK/home"
as_other "tic -x -o '$WORK/home/.terminfo' '$WORK/planted.ti'"
printf '#!/bin/sh\nprintf "%%s\\n" "$HOME" > setup.home\nexit 42\n' > "$WORK/QZSETUP.EXE"
chmod 755 "$WORK/QZSETUP.EXE"
PRE="export HOME='$WORK/home' TERM=qzplanted" start
expect_eq "title with a planted description" "$(tmx display -p -t 0 '#{pane_title}')" "$(tmx display -p -t 0 '#{host}')"
type_text 'C:\DL'
send Enter
answer_key_prompt
expect_eq "status of the hand-over" "$(wait_exit)" "42"
expect_eq "HOME for the setup program" "$(cat "$WORK/setup.home" 2>/dev/null)" "$WORK/home"
rm -rf "$WORK/home/.terminfo" "$WORK/exit.txt"
chmod 755 "$WORK/home"
tic -x -o "$WORK/home/.terminfo" "$WORK/planted.ti"
PRE="export HOME='$WORK/home' TERM=qzplanted" start
expect_eq "title with the user's own description" "$(tmx display -p -t 0 '#{pane_title}')" "PLANTED"
# 10. The way out names no qzsetup that another user put beside the program:
# a copy of quillzap in a sticky directory, with a qzsetup of uid 65534's
# beside it, run where nothing is set up.
fresh 1777
cp "$QZ" "$D/quillzap"
as_other "printf '#!/bin/sh\\necho planted\\n' > '$D/qzsetup' && chmod 755 '$D/qzsetup'"
mkdir -m 700 "$WORK/empty"
set +e
(cd "$WORK/empty" && printf 'C:\\DL\r' | timeout 10 "$D/quillzap" > out.txt 2>&1)
status=$?
set -e
expect_eq "status where nothing is set up" "$status" "2"
grep -aq "File not found; the setup program" "$WORK/empty/out.txt" || fail "no line that says what to do"
grep -aF "$D/qzsetup" "$WORK/empty/out.txt" && fail "another user's qzsetup was named as the one to run"

finish
