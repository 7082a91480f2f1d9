#!/usr/bin/env bash
# Takes docs/menu.png: the menu in a real xterm (80x25, UTF-8) on a virtual X
# display, with choice 2's prompt half answered so the cursor shows. Installs
# Xvfb, xterm, xdotool and ImageMagick when run as root.
#   scripts/screenshot.sh [path/to/quillzap]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh screenshot || exit 1
QZ=${1:-build/quillzap}
[ -x "$QZ" ] || { echo "screenshot.sh: no program at $QZ; build it first (cmake -S . -B build && cmake --build build)" >&2; exit 1; }
QZ=$(readlink -f "$QZ")
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
printf '"76543,210"\r\nsecret\r\n555-1234\r\nCD \\\r\nC:\\TELVANE\r\n' > "$work/QUILLZAP.CFG"
# The server picks a free display and says which.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "screenshot.sh: Xvfb did not start" >&2; exit 1; }
display=":$(cat "$work/display")"
cat > "$work/run.sh" <<SH
cd $(printf '%q' "$work")
exec $(printf '%q' "$QZ")
SH
DISPLAY=$display LANG=C.UTF-8 LC_ALL=C.UTF-8 xterm -geometry 80x25+0+0 -fa 'DejaVu Sans Mono' -fs 12 \
  -bg black -fg grey80 -title quillzap -e bash "$work/run.sh" > /dev/null 2>&1 &
sleep 2
wid=$(DISPLAY=$display xwininfo -root -tree | awk '/"quillzap"/ {print $1; exit}')
[ -n "$wid" ] || { echo "screenshot.sh: xterm showed no window" >&2; exit 1; }
# Keys go in through the X server (XTEST), as a user would type them.
DISPLAY=$display xdotool windowfocus --sync "$wid"
DISPLAY=$display xdotool type --delay 50 'C:\DL'
DISPLAY=$display xdotool key Return
sleep 0.5
DISPLAY=$display xdotool type --delay 50 '2IBMN'
sleep 1
mkdir -p docs
DISPLAY=$display import -window "$wid" docs/menu.png
echo "docs/menu.png written"
