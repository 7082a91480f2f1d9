# Links that root owns, seen by a user who is not root (uid 65534 here, with
# root as the one who plants): run as root, every root link is the user's own,
# so only another user can show the rule. In a directory anyone may add to,
# root's link is followed to read the configuration, but never to write a
# command file: the file behind the link is untouched, and the setup program
# there is not run either (anyone may have moved a file of root's in).
source "$(dirname "$0")/lib.sh"
needs_root_and_setpriv
chmod 711 "$WORK"
as_user() { setpriv --reuid=65534 --regid=65534 --clear-groups sh -c "$1"; }

D="$WORK/shared"
mkdir -m 1777 "$D"
mkdir -m 700 "$WORK/own"
chown 65534:65534 "$WORK/own"
as_user "printf 'U\r\nSECRET\r\nD\r\nC\r\nR\r\n' > '$WORK/own/settings' && printf 'mine\r\n' > '$WORK/own/DAILY.CMD'"
printf '#!/bin/sh\ntouch ran.setup\nexit 42\n' > "$D/QZSETUP.EXE"
chmod 755 "$D/QZSETUP.EXE"
chmod 711 "$WORK/own"  # the user's files stay the user's; root's links may lead to them
ln -s "$WORK/own/settings" "$D/QUILLZAP.CFG"
ln -s "$WORK/own/DAILY.CMD" "$D/TEST.CMD"

run_as_user() {  # keys
  set +e
  as_user "cd '$D' && printf '%b' '$1' | timeout 10 '$QZ' > out.txt 2>&1"
  status=$?
  set -e
}

# Reading through root's link works: a command file of the user's own is made.
run_as_user 'C:\\DL\r1fresh\r5'
expect_eq "status with the configuration behind root's link" "$status" "0"
grep -aq 'TRANSMIT "SECRET!"' "$D/FRESH.CMD" 2>/dev/null || fail "the configuration behind root's link was not read"
expect_eq "owner of the new command file" "$(stat -c %u "$D/FRESH.CMD" 2>/dev/null)" "65534"

# Writing through root's link is refused.
run_as_user 'C:\\DL\r1test\r5'
expect_eq "status when the command file is root's link: the fatal report" "$status" "2"
expect_eq "the file behind root's link" "$(cat "$WORK/own/DAILY.CMD")" $'mine\r'
[ -e "$D/ran.setup" ] && fail "root's setup program ran from a directory anyone may add to"
finish
