#!/usr/bin/env bash
# Runs the program in real terminal emulators (xterm, st, kitty, rxvt-unicode,
# mlterm) on a virtual X display, types each key case with xdotool as a user
# would (through the X server), and prints, per emulator, which cases gave the
# reply they should, as read back from the command file. Also records the
# bytes each emulator sends for Del, Ins, Ctrl-End and the keypad's keys with
# and without keypad transmit mode and with NumLock off and on, and the cursor
# shape before and after a run (asked with DECRQSS, where the emulator answers).
# Installs what it needs when run as root (scripts/install-deps.sh emulators).
#   scripts/emulators.sh [path/to/quillzap] [emulator...]
# A whole run of the five on build/quillzap writes its report to bench/emulators.md
# too, headed by the commit it measured, for the README to quote.
# QZ_EMU_ONLY=keys, bytes or cursor runs that part alone. Eterm, zutty and
# sakura (a VTE terminal) are run when named.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh emulators || exit 1
QZ=${1:-build/quillzap}
[ -x "$QZ" ] || { echo "emulators.sh: no program at $QZ; build it first (cmake -S . -B build && cmake --build build)" >&2; exit 1; }
QZ=$(readlink -f "$QZ")
shift || true
emulators=("$@")
[ ${#emulators[@]} -gt 0 ] || emulators=(xterm st kitty urxvt mlterm)

work=$(mktemp -d /tmp/qz-emu-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "emulators.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
export LANG=C.UTF-8 LC_ALL=C.UTF-8 LIBGL_ALWAYS_SOFTWARE=1

# name | keys after "abcd" (xdotool names; "sleep" waits past the Esc delay) | the reply
# | the key that ends the reply (Return unless given). The keypad's keys are
# named as with NumLock off (KP_End, not KP_1): the same keys type the digits
# after "numlock", and xdotool is not left to press Num_Lock itself to reach a
# digit's name.
cases=(
  "Left|Left|abcX"
  "Right|Home Right|aXcd"
  "Home|Home|Xbcd"
  "End|Home End|abcdX"
  "Del|Home Delete|Xcd"
  "Ins|Home Insert|Xabcd"
  "Backspace|BackSpace BackSpace|abX"
  "Ctrl-End|Home Right ctrl+End|aX"
  "Ctrl-Left|ctrl+Left|Xbcd"
  "Ctrl-Right|Home ctrl+Right|abcdX"
  "Esc|Escape sleep|X"
  "Tab|Tab|abcd    X"
  "F1|F1|abcdX"
  "Up|Up|abcdX"
  "Shift-Left|shift+Left|abcX"
  "Shift-Del|Home shift+Delete|Xcd"
  "KP-Enter||abcdX|KP_Enter"
  "KP / * - +|KP_Divide KP_Multiply KP_Subtract KP_Add|abcd/*-+X"
  "KP digits (NumLock on)|numlock KP_End KP_Begin KP_Insert KP_Delete numlock|abcd150.X"
  "KP Home (NumLock off)|KP_Home|Xbcd"
  "KP arrows (NumLock off)|KP_Left KP_Left KP_Up KP_Right KP_Down|abcX"
  "KP 5 (NumLock off)|KP_Begin|abcdX"
  "KP End, Del (NumLock off)|Home KP_Delete KP_End|bcdX"
  "KP arrows and 5 (NumLock on)|numlock KP_Left KP_Right KP_Up KP_Down KP_Begin numlock|abcd46825X"
)

start_emulator() {  # emulator, title, script
  case $1 in
    xterm) xterm -geometry 80x25+0+0 -T "$2" -e sh "$3" ;;
    st) st -g 80x25+0+0 -t "$2" -e sh "$3" ;;
    urxvt) urxvt -geometry 80x25+0+0 -title "$2" -e sh "$3" ;;
    mlterm) mlterm -g 80x25+0+0 -T "$2" -e sh "$3" ;;
    kitty) kitty -o initial_window_width=80c -o initial_window_height=25c -o remember_window_size=no \
      --title "$2" sh "$3" ;;
    # Eterm has no UTF-8: it runs in the C locale.
    Eterm) LANG=C LC_ALL=C Eterm -g 80x25+0+0 -T "$2" -e sh "$3" ;;
    zutty) zutty -geometry 80x25 -title "$2" -e sh "$3" ;;
    # sakura (VTE) takes its window's title from the terminal's.
    sakura)
      printf 'printf "\\033]2;%%s\\007" %q\nexec sh %q\n' "$2" "$3" > "$3.titled"
      sakura -c 80 -r 25 -x "sh $3.titled" ;;
  esac >"$work/$1.log" 2>&1 &
}

no_window() {  # emulator
  echo "$1: no window; it said:"
  sed 's/^/  /' "$work/$1.log"
  return 1
}

window_of() {  # title
  for _ in $(seq 1 400); do  # 20 s: a loaded machine starts kitty slowly
    wid=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && { echo "$wid"; return 0; }
    sleep 0.05
  done
  return 1
}

wait_file() {  # path, tenths of a second
  for _ in $(seq 1 "$2"); do [ -e "$1" ] && return 0; sleep 0.1; done
  return 1
}

# One window per emulator runs every case in turn; each case waits for the
# driver to say its keys were sent.
run_cases() {  # emulator
  local emu=$1 dir="$work/$1" n=0
  mkdir -p "$dir"
  printf '"u"\r\np\r\nd\r\nCD \\\r\nR\r\n' > "$dir/QUILLZAP.CFG"
  {
    echo "cd $(printf '%q' "$dir")"
    for c in "${cases[@]}"; do
      n=$((n + 1))
      echo "mkdir -p $n && cd $n && cp ../QUILLZAP.CFG ."
      echo ": > ../ready.$n; $(printf '%q' "$QZ") 2>err.txt; echo \$? > ../done.$n; cd .."
    done
  } > "$dir/run.sh"
  start_emulator "$emu" "qz-$emu" "$dir/run.sh"
  local wid
  wid=$(window_of "qz-$emu") || { no_window "$emu"; return 1; }
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  n=0
  local passed=0 failed=()
  for c in "${cases[@]}"; do
    n=$((n + 1))
    IFS='|' read -r name keys want enter <<<"$c"
    wait_file "$dir/ready.$n" 100 || { failed+=("$name (no start)"); continue; }
    sleep 0.6  # the program takes the terminal and draws its prompt
    xdotool windowfocus "$wid" 2>/dev/null || true
    xdotool type --delay 30 abcd
    for k in $keys; do
      case $k in
        sleep) sleep 0.4 ;;
        numlock) xdotool key Num_Lock ;;
        *) xdotool key --delay 30 "$k" ;;
      esac
    done
    xdotool type --delay 30 X
    xdotool key "${enter:-Return}"
    sleep 0.3
    xdotool type --delay 30 1
    sleep 0.2
    xdotool type --delay 30 K
    xdotool key Return
    sleep 0.3
    xdotool type 5
    wait_file "$dir/done.$n" 50 || { failed+=("$name (no end)"); continue; }
    got=$({ sed -n 7p "$dir/$n/K.CMD" 2>/dev/null || echo "(no K.CMD)"; } | tr -d "\r")
    if [ "$got" = "CHDIR \"$want\"" ]; then
      passed=$((passed + 1))
    else
      failed+=("$name: ${got#CHDIR } (wanted \"$want\")")
    fi
  done
  echo "$emu: $passed of ${#cases[@]} key cases pass"
  for f in "${failed[@]}"; do echo "  $f"; done
  xdotool windowkill "$wid" 2>/dev/null || true
}

# The bytes of Del, Ins, Ctrl-End and every keypad key as the emulator sends
# them, with the keypad in its own mode and in transmit mode, NumLock off and
# on, and in transmit mode once more after NumLock was on (Eterm changes its
# keypad then). The keypad keys are typed by their NumLock-off names, so the same keys
# (X key codes) give the digits once Num_Lock is pressed; a "|" typed after
# each key parts their bytes.
keypad_keys="KP_Left KP_Right KP_Up KP_Down KP_Begin KP_Home KP_End KP_Prior KP_Next KP_Insert KP_Delete"
keypad_keys+=" KP_Enter KP_Divide KP_Multiply KP_Subtract KP_Add"
keypad_on_names="4 6 8 2 5 7 1 9 3 0 . Enter / * - +"
key_bytes() {  # emulator
  local emu=$1 dir="$work/bytes-$1"
  mkdir -p "$dir"
  cat > "$dir/run.sh" <<SH
cd $(printf '%q' "$dir")
stty raw -echo
for mode in local transmit local-numlock transmit-numlock transmit-again; do
  case \$mode in transmit*) tput smkx ;; *) tput rmkx ;; esac
  cat < /dev/tty > bytes.\$mode &  # a job in the background reads /dev/null unless told
  reader=\$!
  : > ready.\$mode
  while [ ! -e sent.\$mode ]; do sleep 0.1; done
  sleep 1
  kill \$reader
done
SH
  start_emulator "$emu" "qz-bytes-$emu" "$dir/run.sh"
  local wid
  wid=$(window_of "qz-bytes-$emu") || { no_window "$emu"; return 1; }
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  for mode in local transmit local-numlock transmit-numlock transmit-again; do
    wait_file "$dir/ready.$mode" 100 || return 1
    sleep 0.3
    xdotool windowfocus "$wid" 2>/dev/null || true
    local names
    case $mode in
      *numlock)
        xdotool key Num_Lock
        names=$keypad_on_names
        ;;
      *)
        xdotool key --delay 100 Delete bar Insert bar ctrl+End bar
        names="Del Ins Ctrl-End $keypad_keys"
        ;;
    esac
    for k in $keypad_keys; do xdotool key --delay 60 "$k" bar; done
    case $mode in *numlock) xdotool key Num_Lock ;; esac
    : > "$dir/sent.$mode"
    sleep 1.5
    echo "$emu $mode:"
    # One line per key: its name and its bytes (ESC is 033).
    local i=0 name
    local -a parts=()
    mapfile -t parts < <(tr '|' '\n' < "$dir/bytes.$mode")
    local -a namelist=()
    read -r -a namelist <<<"$names"  # read, unlike a bare $names, takes * as it is
    for name in "${namelist[@]}"; do
      printf '  %-12s %s\n' "$name" "$(printf '%s' "${parts[$i]:-}" | od -An -c | tr -s ' ' | sed 's/^ //')"
      i=$((i + 1))
    done
  done
}

# The cursor shape as the emulator reports it (DECRQSS for DECSCUSR: "2 q" is a
# steady block, "1 q" a blinking one) before the program runs and after it ends.
cursor_after() {  # emulator
  local emu=$1 dir="$work/cursor-$1"
  mkdir -p "$dir"
  printf '"u"\r\np\r\nd\r\nCD \\\r\nR\r\n' > "$dir/QUILLZAP.CFG"
  cat > "$dir/run.sh" <<SH
cd $(printf '%q' "$dir")
ask() { stty raw -echo min 0 time 10; printf '\033P\$q q\033\\\\'; dd bs=64 count=1 2>/dev/null > "\$1"; stty sane; }
ask before
: > ready
$(printf '%q' "$QZ") 2>err.txt
ask after
: > done
SH
  start_emulator "$emu" "qz-cursor-$emu" "$dir/run.sh"
  local wid
  wid=$(window_of "qz-cursor-$emu") || { no_window "$emu"; return 1; }
  wait_file "$dir/ready" 100 || return 1
  sleep 0.6
  xdotool windowfocus "$wid" 2>/dev/null || true
  xdotool key Return
  sleep 0.3
  xdotool type 5
  wait_file "$dir/done" 100 || { echo "$emu cursor: the run did not end"; return 1; }
  show() { [ -s "$1" ] && od -An -c -w64 "$1" | tr -s ' ' || echo " (no answer)"; }
  echo "$emu cursor before:$(show "$dir/before") after:$(show "$dir/after")"
  xdotool windowkill "$wid" 2>/dev/null || true
}

{
  [ "${QZ_EMU_ONLY:-}" = bytes ] || [ "${QZ_EMU_ONLY:-}" = cursor ] || for emu in "${emulators[@]}"; do run_cases "$emu" || true; done
  [ "${QZ_EMU_ONLY:-}" = keys ] || [ "${QZ_EMU_ONLY:-}" = cursor ] || for emu in "${emulators[@]}"; do key_bytes "$emu" || true; done
  [ "${QZ_EMU_ONLY:-}" = keys ] || [ "${QZ_EMU_ONLY:-}" = bytes ] || for emu in "${emulators[@]}"; do cursor_after "$emu" || true; done
} | tee "$work/report"
# A whole run of the five, on the tree's own build, is the README's figure
# file, headed by the commit it measured and the emulators' versions.
if [ -z "${QZ_EMU_ONLY:-}" ] && [ "$#" -eq 0 ] && [ "$QZ" = "$(readlink -f build/quillzap)" ]; then
  source bench/commit.sh
  {
    echo "# The program in real terminal emulators"
    echo
    echo "Written by \`scripts/emulators.sh\` (${#cases[@]} key cases each, typed with xdotool on Xvfb); the README quotes this file."
    echo
    echo "- commit: $(measured_commit)"
    echo "- date: $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo "- emulators: $(for p in xterm stterm kitty rxvt-unicode mlterm; do
      printf '%s %s, ' "$p" "$(dpkg-query -W -f='${Version}' "$p" 2>/dev/null || echo '?')"; done | sed 's/, $//')"
    echo
    echo '```'
    cat "$work/report"
    echo '```'
  } > bench/emulators.md
  echo "emulators.sh: wrote bench/emulators.md" >&2
fi
