# Shared by the end-to-end tests: the program in a real 80x25 terminal (tmux),
# in a scratch directory of its own.
set -euo pipefail
umask 022
# No file the test makes, nor the terminal server and programs it starts, can
# grow past 128 MiB: a faulty build fails the test instead of filling the disk.
ulimit -f 131072

# The program under test: the first word, or QZ from the environment (the
# installed /usr/bin/quillzap, say); the setup program is QZ_SETUP.
QZ=${1:-${QZ:-}}
[ -n "$QZ" ] || { echo "usage: test_x.sh path/to/quillzap, or QZ=path/to/quillzap test_x.sh" >&2; exit 2; }
QZ=$(readlink -f "$QZ")
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WORK=$(mktemp -d /tmp/qz-e2e-XXXXXX)
SOCK="qz-e2e-$$-0"
# What the root directory holds at the start: a program that took a name as a
# path from the root would leave it there, and finish names it as a failure.
ROOT_BEFORE=$(ls -A / | LC_ALL=C sort)
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# tmux starts each pane's command with $SHELL, or else the login shell, which
# for a build user such as nobody is nologin: give it a shell that runs.
SHELL=$(command -v bash)
export SHELL
FAILS=0

tmx() { tmux -L "$SOCK" "$@"; }
SERVERS=0
# Ends the terminal server, if any, and names a new socket for the next one. A
# server told to end goes on for a moment; a new session on the same socket
# could reach it as it dies ("server exited unexpectedly").
fresh_server() {
  tmx kill-server 2>/dev/null || true
  SERVERS=$((SERVERS + 1))
  SOCK="qz-e2e-$$-$SERVERS"
}
# Directories a test makes beside $WORK (each removed at the end, like it).
EXTRA_DIRS=()
cleanup() {
  tmx kill-server 2>/dev/null || true
  rm -rf "$WORK" "${EXTRA_DIRS[@]}"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  FAILS=$((FAILS + 1))
}
finish() {
  local appeared
  appeared=$(ls -A / | LC_ALL=C sort | LC_ALL=C comm -13 <(printf '%s\n' "$ROOT_BEFORE") -)
  [ -z "$appeared" ] || fail "new in /: ${appeared//$'\n'/ }"
  if [ "$FAILS" -ne 0 ]; then
    echo "$FAILS check(s) failed; last screen:" >&2
    screen >&2 || true
    exit 1
  fi
  echo "all checks passed"
}

# For a test that acts as a user who is not root: it goes on only as root with
# setpriv, and is otherwise skipped (ctest counts 77 as skipped).
needs_root_and_setpriv() {
  if [ "$(id -u)" != 0 ] || ! command -v setpriv > /dev/null; then
    echo "skipped: needs root and setpriv to act as another user"
    exit 77
  fi
  reachable_programs
}

# What an emulator (qemu-user) lacks, asked of the machine itself: a test, or
# the part of one, that needs it is skipped there, with a line that begins
# "skipped:" saying why (a whole test exits 77, which ctest counts as skipped).
# The hand-over runs the setup program through the descriptor it vetted
# (execveat); without that call the C library's way round it, the path
# /proc/self/fd/N, finds the descriptor closed at the exec.
runs_through_descriptor() {
  python3 -c 'import os; os.execve(os.open("/bin/true", os.O_RDONLY | os.O_CLOEXEC), ["true"], {})' 2> /dev/null
}
NO_EXEC_THROUGH_DESCRIPTOR="a program is not run through its descriptor here (no execveat, as under qemu-user)"
needs_exec_through_descriptor() {
  runs_through_descriptor && return 0
  echo "skipped: $NO_EXEC_THROUGH_DESCRIPTOR"
  exit 77
}
# Whether signal $1 can be sent here (qemu-user keeps the last real-time
# signals for itself, and refuses them to the program it runs).
can_send_signal() {
  (trap '' "$1" && kill -s "$1" "$BASHPID") 2> /dev/null
}
# Whether a process that a fault signal ends by its default action leaves
# nothing on its standard error. The kernel writes nothing; qemu-user writes a
# line of its own there ("qemu: uncaught target signal 11 ..."), so a terminal
# that takes no output holds the dying process in that write for good. Asked
# the way the program dies of a fault (its handler sets the default back and
# raises the signal again); a probe that cannot run at all answers yes.
faults_end_silently() {
  local status=0
  timeout 20 python3 -c '
import os, signal, sys
r, w = os.pipe()
pid = os.fork()
if pid == 0:
    os.dup2(w, 2)
    signal.signal(signal.SIGSEGV, signal.SIG_DFL)
    signal.raise_signal(signal.SIGSEGV)
    os._exit(0)
os.close(w)
said = b""
while chunk := os.read(r, 4096):
    said += chunk
os.waitpid(pid, 0)
sys.exit(3 if said else 0)' 2> /dev/null || status=$?
  [ "$status" -ne 3 ]
}
FAULTS_WRITE="a process that a fault ends writes on its standard error here (as qemu-user does), so a terminal that takes no output keeps it from ending"

# The programs under test, where any user can run them: a checkout under a
# directory only its owner may enter (root's home is 0700) holds a build
# another user cannot reach, and the test would see the system refuse it
# (status 126) instead of the program. Such programs are copied, side by side
# as they were, into a directory of their own that everyone may read.
reachable_programs() {
  if setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$QZ" &&
    { [ -z "${QZ_SETUP:-}" ] || setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$QZ_SETUP"; }; then
    return 0
  fi
  local dir
  dir=$(mktemp -d /tmp/qz-e2e-bin-XXXXXX)
  EXTRA_DIRS+=("$dir")
  chmod 755 "$dir"
  cp "$QZ" "$dir/quillzap"
  QZ=$dir/quillzap
  if [ -n "${QZ_SETUP:-}" ]; then
    cp "$QZ_SETUP" "$dir/qzsetup"
    QZ_SETUP=$dir/qzsetup
  fi
  chmod 755 "$dir"/*
  echo "the programs copied to $dir: uid 65534 cannot reach them where they were built"
}

# A dynamic program names its loader in a PT_INTERP header; a static one loads
# no preloaded library.
has_interpreter() {
  python3 - "$1" <<'PY'
import struct, sys
elf = open(sys.argv[1], "rb").read()
# The class (32 or 64 bits) and byte order the file itself says it has.
wide = {1: False, 2: True}[elf[4]]
order = {1: "<", 2: ">"}[elf[5]]
if wide:
    phoff, = struct.unpack_from(order + "Q", elf, 32)
    size, count = struct.unpack_from(order + "HH", elf, 54)
else:
    phoff, = struct.unpack_from(order + "I", elf, 28)
    size, count = struct.unpack_from(order + "HH", elf, 42)
types = [struct.unpack_from(order + "I", elf, phoff + i * size)[0] for i in range(count)]
print("yes" if 3 in types else "no")
PY
}

sample_config() {
  printf '"76543,210"\r\nsecret\r\n555-1234\r\nCD \\\r\nC:\\TELVANE\r\n' > "$WORK/QUILLZAP.CFG"
}

# A stand-in setup program: records its arguments and one variable, then exits 42.
standin_setup() {
  cat > "$WORK/QZSETUP.EXE" <<'SH'
#!/bin/sh
printf '%s\n' "$0" "$@" > setup.args
printf '%s\n' "$QZ_MARK" > setup.env
stty -g > setup.stty
ls -l /proc/self/fd > setup.fds  # what it was given, as a program it starts inherits it
# Its own signal masks, read without a child (a shell waiting for one blocks signals).
while IFS= read -r l; do case $l in SigBlk:* | SigIgn:*) printf '%s\n' "$l" ;; esac; done < /proc/$$/status > setup.sigs
exit 42
SH
  chmod +x "$WORK/QZSETUP.EXE"
}

# Starts the program in the terminal; its status lands in exit.txt, the terminal
# modes before and after in stty.before and stty.after. Extra words go to the program.
# PRE may hold shell commands to run first (a ulimit, say); REDIRECT, redirections
# for the program alone (<&- to start it with its input closed, say).
start() {
  local args="" a
  for a in "$@"; do args+=" $(printf '%q' "$a")"; done
  cat > "$WORK/run.sh" <<SH
cd $(printf '%q' "$WORK")
stty -g > stty.before
grep -E '^Sig(Blk|Ign):' /proc/self/status > sigs.before  # as a program started here gets them
${PRE:-}
$(printf '%q' "$QZ")$args ${REDIRECT:-}
status=\$?
stty -g > stty.after
echo \$status > exit.txt  # last, so a test that sees it finds the modes too
# The pane stays for the test to read until its terminal is gone or the test
# has ended (its directory removed), ten minutes at most: a shell that PRE
# made ignore SIGHUP outlives the server's hang-up.
for _ in \$(seq 600); do [ -t 0 ] && [ -e run.sh ] || exit 0; sleep 1; done
SH
  fresh_server
  tmx -f /dev/null new-session -d -x 80 -y 25 -e QZ_MARK=marked -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 "bash $WORK/run.sh"
  tmx set-option -g status off
  wait_for "Enter Download Directory for this file:"
}

screen() { tmx capture-pane -p -t 0; }
# The program's own process: the child of this test's pane, never another test's.
qz_signal() { pkill "-$1" -P "$(tmx display -p -t 0 '#{pane_pid}')" -x quillzap; }
row() { screen | sed -n "${1}p"; }
# The number of the first row that shows the text (a fixed string), or 0.
row_of() {
  local n
  n=$(screen | grep -nF -m 1 -- "$1" | cut -d: -f1)
  echo "${n:-0}"
}
cursor() { tmx display -p -t 0 '#{cursor_y} #{cursor_x}'; }  # 0-based row, column
cursor_shown() { tmx display -p -t 0 '#{cursor_flag}'; }
send() { tmx send-keys -t 0 "$@"; }
type_text() { tmx send-keys -t 0 -l "$1"; }

# Waits until the screen shows the text (a fixed string), up to 10 seconds: a
# busy 2-core machine can be slow.
wait_for() {
  local i
  for i in $(seq 1 200); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "screen never showed: $1"
  # Shown here: a failed wait ends most tests at once, before finish.
  echo "the screen at that moment:" >&2
  screen >&2 || echo "(no screen: the terminal server is gone)" >&2
  return 1
}

# Waits until row N reads exactly the text, up to 10 seconds.
wait_row() {
  local i
  for i in $(seq 1 200); do
    [ "$(row "$1")" == "$2" ] && return 0
    sleep 0.05
  done
  fail "row $1: got [$(row "$1")], wanted [$2]"
  return 1
}

# Answers "Hit any key to return to system": keys typed during its pause are
# thrown away, so the key goes after it, and again should it have been lost.
answer_key_prompt() {
  local i
  wait_for "Hit any key to return to system" || return 1
  for i in 1 2 3; do
    sleep 0.5
    type_text k
    sleep 1
    [ -s "$WORK/exit.txt" ] && return 0
    screen | grep -v '^$' | tail -n 1 | grep -qF "Hit any key to return to system" || return 0
  done
}

wait_exit() {
  local i
  for i in $(seq 1 400); do
    [ -s "$WORK/exit.txt" ] && { cat "$WORK/exit.txt"; return 0; }
    sleep 0.05
  done
  echo "none"
}

expect_eq() {  # what, got, wanted
  [ "$2" == "$3" ] || fail "$1: got [$2], wanted [$3]"
}

# The whole screen against an expected text of 25 rows (trailing blanks dropped).
expect_screen() {
  screen | sed 's/ *$//' > "$WORK/.got"
  { printf '%s\n' "$@"; for _ in $(seq $# 24); do echo; done; } | sed 's/ *$//' > "$WORK/.wanted"
  if ! cmp -s "$WORK/.got" "$WORK/.wanted"; then
    fail "screen differs (< wanted, > got)"
    diff "$WORK/.wanted" "$WORK/.got" >&2 || true
  fi
}

expect_sane_terminal() {
  [ -s "$WORK/stty.after" ] || { fail "no terminal modes recorded after exit"; return; }
  cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "terminal modes differ after exit"
}

# The menu as a user sees it, row by row from row 1 (its last row the prompt
# for a key): the picture the unit tests hold the menu to as well.
mapfile -t MENU < "${QZ_GOLDEN_DIR:-$HERE/../golden}/menu.txt"
