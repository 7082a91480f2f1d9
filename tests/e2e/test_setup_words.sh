# What the setup program says without a terminal: its help and version, and
# each refusal, word for word, with its status; nothing is written when it
# refuses. A help that cannot be written is no success.
source "$(dirname "$0")/lib.sh"
SETUP=$(readlink -f "${QZ_SETUP:?the setup program}")
cd "$WORK"

help='Usage: qzsetup [--help | --version]
Asks for the five settings quillzap reads (user ID, password, dial target,
closing command, return directory) and writes QUILLZAP.CFG in the current
directory. Type each value as it is, with no quotes: commas and blanks are
kept (a user ID such as 76543,210, a closing command such as CD \). Enter
keeps a current value; "" empties it. Other words on the command line are
ignored: quillzap passes its own on when it hands over.'
for option in --help -h; do
  set +e
  out=$("$SETUP" "$option" < /dev/null 2> err.txt)
  status=$?
  set -e
  expect_eq "status of $option" "$status" "0"
  expect_eq "text of $option" "$out" "$help"
  expect_eq "standard error of $option" "$(cat err.txt)" ""
done
version=$(sed -n 's/^project(quillzap VERSION \([0-9.]*\).*/\1/p' "$HERE/../../CMakeLists.txt")
expect_eq "text of --version" "$("$SETUP" --version)" "qzsetup (quillzap) $version"
for option in help version; do
  set +e
  "$SETUP" "--$option" > /dev/full 2> err.txt
  status=$?
  set -e
  expect_eq "status of --$option when it cannot be written" "$status" "1"
  expect_eq "what --$option says when it cannot be written" "$(cat err.txt)" \
    "qzsetup: the $option could not be written to standard output (No space left on device)"
done
[ -e QUILLZAP.CFG ] && fail "an option wrote QUILLZAP.CFG"

# Refusals on the screen, with output redirected: the screen as text.
heading='QUILLZAP setup
Writes QUILLZAP.CFG in this directory. Replies are stored exactly as typed.
'
mkdir QUILLZAP.CFG
set +e
out=$("$SETUP" < /dev/null)
status=$?
set -e
rmdir QUILLZAP.CFG
expect_eq "status when QUILLZAP.CFG is a directory" "$status" "1"
expect_eq "heading before a refusal" "$(head -n 3 <<<"$out")" "${heading%$'\n'}"
# The screen is 80 columns wide: a long line goes on in the next row.
expect_eq "refusal when QUILLZAP.CFG is a directory" "$(tail -n +4 <<<"$out" | tr -d '\n')" \
  "qzsetup: cannot write QUILLZAP.CFG: $WORK/QUILLZAP.CFG is not a regular file."

set +e
out=$(printf '"a,b\nx\n' | "$SETUP")
status=$?
set -e
expect_eq "status when the input ends early" "$status" "1"
expect_eq "a value refused, then input that ends early" "$out" "${heading}
User ID (no quotes needed): \"a,b
Cannot store this: it holds a double quote (\") at the start.
User ID (no quotes needed): x
Password:
Input ended before all five settings were given; QUILLZAP.CFG is unchanged."
[ -e QUILLZAP.CFG ] && fail "a refused run wrote QUILLZAP.CFG"

set +e
out=$(printf 'id\npw\ndial\nbye\ndir\n' | "$SETUP")
status=$?
set -e
expect_eq "status of a whole run" "$status" "0"
expect_eq "last row of a whole run" "$(tail -n 1 <<<"$out")" "QUILLZAP.CFG written."
expect_eq "what it wrote" "$(tr -d '\r' < QUILLZAP.CFG | tr '\n' '|')" "id|pw|dial|bye|dir|"

# The user's own file with a second name is not read, and says so.
ln QUILLZAP.CFG other.name
set +e
out=$(printf 'id\npw\ndial\nbye\ndir\n' | "$SETUP")
status=$?
set -e
expect_eq "status with a second name" "$status" "0"
expect_eq "why the file with a second name is not read" "$(sed -n 4,5p <<<"$out" | tr -d '\n')" \
  "QUILLZAP.CFG is not read: it has a second name (a hard link), which may lie where another user can change it."
rm other.name

# In a directory others may change, quillzap would refuse the new file too:
# nothing is asked, and the line says what is wrong.
mkdir -m 777 open
set +e
out=$(cd open && "$SETUP" < /dev/null)
status=$?
set -e
expect_eq "status in a directory others may change" "$status" "1"
expect_eq "refusal in a directory others may change" "$(tail -n +4 <<<"$out" | tr -d '\n')" \
  "qzsetup: cannot write QUILLZAP.CFG: the directory $WORK/open can be changed by other users, and quillzap reads QUILLZAP.CFG only from a directory nobody else can change; run qzsetup in a directory of your own."
[ -e open/QUILLZAP.CFG ] && fail "qzsetup wrote QUILLZAP.CFG where quillzap will not read it"

# Its own lines on standard error carry its own name: a final screen that
# cannot be written, and a printer for a terminal.
rm -f QUILLZAP.CFG
set +e
printf 'id\npw\ndial\nbye\ndir\n' | "$SETUP" > /dev/full 2> err.txt
status=$?
set -e
expect_eq "status when the final screen cannot be written" "$status" "3"
expect_eq "what it says when the final screen cannot be written" "$(cat err.txt)" \
  "qzsetup: the final screen could not be written to standard output (No space left on device); QUILLZAP.CFG was written"
if infocmp lpr > /dev/null 2>&1; then
  said=$(PYTHONPATH="$HERE" timeout 20 python3 -B - "$SETUP" <<'PY'
import sys
from pty_driver import read_for, reap, start
pid, fd, _ = start([sys.argv[1]], {"TERM": "lpr"})
shown = read_for(fd, 5, b"xterm")
reap(pid)
print(shown.decode(errors="replace").strip())
PY
)
  expect_eq "what it says on a printer" "$said" \
    'qzsetup: the terminal type "lpr" is a printer (hard copy) and cannot show a screen; use a terminal, such as xterm'
fi
finish
