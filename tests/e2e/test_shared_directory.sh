# A directory that others can write, run as root with uid 65534 as the one who
# plants files: nothing of the user's reaches the planted files, nothing planted
# is trusted or run. Keys come from a pipe, so no key prompt waits.
source "$(dirname "$0")/lib.sh"
if [ "$(id -u)" != 0 ] || ! command -v setpriv > /dev/null; then
  echo "skipped: needs root and setpriv to act as another user"
  exit 0
fi
chmod 711 "$WORK"
as_other() { setpriv --reuid=65534 --regid=65534 --clear-groups sh -c "$1"; }

# A fresh shared directory with the user's configuration and a stand-in setup
# program that leaves a mark and exits 42.
fresh() {  # mode
  D="$WORK/d$RANDOM"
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
expect_eq "status: handed over" "$status" "42"
expect_eq "planted command file" "$(cat "$D/TEST.CMD")" $'theirs\r'
expect_eq "its owner" "$(stat -c %u "$D/TEST.CMD")" "65534"

# 2. A planted configuration is not read: the setup program takes over at once.
fresh 1777
rm "$D/QUILLZAP.CFG"
as_other "cd '$D' && printf 'U\r\nP\r\n666\r\nrm -rf ~\r\nR\r\n' > QUILLZAP.CFG"
run_qz 'C:\\DL\r1mine\r5'
expect_eq "status with another user's configuration" "$status" "42"
[ -e "$D/MINE.CMD" ] && fail "a command file was made from another user's configuration"
fresh 1777
chmod 666 "$D/QUILLZAP.CFG"
run_qz 'C:\\DL\r1mine\r5'
expect_eq "status with a configuration others may change" "$status" "42"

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
expect_eq "status after a planted directory link" "$status" "42"
expect_eq "the user's file behind it" "$(cat "$WORK/victim/DAILY.CMD")" $'the user\'s own\r'
finish
