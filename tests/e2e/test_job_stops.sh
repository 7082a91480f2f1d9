# Real stops under a job-control shell (job_shell.py), on every road out: at
# the menu twice, at a frozen choice 5 and hand-over, in the pause of the key
# prompt on the break, fatal-report and hand-over roads, and a terminal that
# closes while the job is stopped. At every stop the shell finds its own
# terminal: cooked modes, the cursor shown, the keypad off; after fg the
# screen is drawn again and the keys are read raw.
source "$(dirname "$0")/lib.sh"
SHELL_PY="$HERE/job_shell.py"

# Runs a case in a directory of its own, in the background: name, then the
# steps. The setup for it (a configuration, a stand-in setup program) is made
# first by the caller in $WORK/name. OPTS may hold more of the shell's options.
job() {
  local name=$1
  shift
  (timeout 90 python3 -B "$SHELL_PY" --cwd "$WORK/$name" ${OPTS[@]+"${OPTS[@]}"} "$QZ" -- "$@" > "$WORK/$name.json" 2> "$WORK/$name.err") &
}
OPTS=()
# What the report of a case says: name, then a Python expression of r.
got() {
  python3 -c 'import json, sys
try:
    r = json.load(open(sys.argv[1]))
except ValueError:
    print("no report"); sys.exit()
print(eval(sys.argv[2]))' "$WORK/$1.json" "$2"
}
# Every stop of a case found the shell's terminal as it was: name, then how
# many stops there must be.
expect_stops() {
  local name=$1 count=$2 i
  expect_eq "$name: stops counted by the shell" "$(got "$name" 'len(r["stops"])')" "$count"
  for ((i = 0; i < count; i++)); do
    expect_eq "$name: stop $((i + 1)): the terminal's modes as before, the cursor shown, the keypad off" \
      "$(got "$name" "[r['stops'][$i][k] for k in ('modes_as_before', 'icanon', 'echo', 'cursor_shown', 'keypad_off')]")" \
      "[True, True, True, True, True]"
  done
}
expect_end() {  # name, the end as the report says it
  expect_eq "$1: the end" "$(got "$1" 'r["end"]')" "$2"
  expect_eq "$1: the terminal as it was after the end (modes, cursor, keypad)" \
    "$(got "$1" '[r["modes_as_before"], r["cursor_shown"], r["keypad_off"]]')" "[True, True, True]"
}
case_dir() {  # name, then what it holds: config, setup
  local name=$1 what
  shift
  mkdir "$WORK/$name"
  for what in "$@"; do
    case $what in
      config) (WORK=$WORK/$name && sample_config) ;;
      setup) (WORK=$WORK/$name && standin_setup) ;;
    esac
  done
}

START=("wait=for this file:")
MENU=("${START[@]}" 'type=C:\\DL\r' "wait=Enter your choice")

# Stopped at the menu twice: each stop gives the terminal back, each fg takes
# it again and draws the menu.
case_dir twice config
job twice "${MENU[@]}" signal=TSTP stop fg=0.3 sleep=0.5 signal=TSTP stop fg=0.3 sleep=0.5 type=5 end=10

# Stopped, then the terminal closes: the job ends by SIGHUP (one that spins
# instead is killed at the deadline, and the report says so).
case_dir closed config
job closed "${MENU[@]}" signal=TSTP stop sleep=0.3 hangup end=10

# Choice 5 and the hand-over with a terminal that is busy (it reads nothing
# for a moment): a stop that comes while the last bytes wait for room is
# taken once they are out; a SIGTERM then still gives them their half second.
case_dir finish-stop config
job finish-stop "${MENU[@]}" freeze type=5 file=QZ.XXX:ENDIF sleep=0.1 signal=TSTP sleep=0.2 thaw stop fg=0.3 end=10
case_dir finish-term config
job finish-term "${MENU[@]}" freeze type=5 file=QZ.XXX:ENDIF sleep=0.1 signal=TERM sleep=0.2 thaw end=10
KEY_PROMPT=("${START[@]}" 'type=C:\\DL\r' "wait=Hit any key to return to system" sleep=0.8)
case_dir handover-stop setup
job handover-stop "${KEY_PROMPT[@]}" freeze type=k sleep=0.3 signal=TSTP sleep=0.2 thaw stop fg=0.3 end=10
case_dir handover-term setup
job handover-term "${KEY_PROMPT[@]}" freeze type=k sleep=0.3 signal=TERM sleep=0.2 thaw end=10

# An Enter typed while stopped (as one typed just after fg, before the modes
# are raw again) comes through the shell's modes, which turn CR into LF: after
# the reply that a CR ended, it still ends the downloads, and 5 then finishes.
case_dir enter-stopped config
job enter-stopped "${MENU[@]}" type=4 "wait=Enter Filename to Download:" 'type=a.zip\r' signal=TSTP stop 'type=\r' fg=0.3 type=5 end=10

# A stop in the pause before the key is taken, on each road that shows the
# key prompt: the terminal is given back first; after fg the prompt is drawn
# again and one key, read raw (no Enter), ends it.
case_dir pause-handover setup
job pause-handover "${START[@]}" 'type=C:\\DL\r' "wait=to return to system" signal=TSTP stop fg=0.3 sleep=0.6 type=k end=10
case_dir pause-fatal
job pause-fatal "${START[@]}" 'type=C:\\DL\r' "wait=to return to system" signal=TSTP stop fg=0.3 sleep=0.6 type=k end=10
case_dir pause-break config
job pause-break "${START[@]}" 'type=ab\x03' "wait=to return to system" signal=TSTP stop fg=0.3 sleep=0.6 type=k end=10
# A real fault while the terminal takes no output, with too few descriptors
# for a non-blocking one (fewer than 64, and 4): the modes come back first,
# the closing bytes get half a second, and a SIGTERM meanwhile changes
# nothing: the process ends by the fault. The fault comes from the crash
# test's library, which a static program never loads (the case is then let off).
# Where the process that a fault ends writes on its way out (under qemu-user),
# the frozen terminal holds it in that write: both cases are skipped there.
SHIM=${QZ_CRASH_SHIM:-}
[ -n "$SHIM" ] && [ -f "$SHIM" ] || fail "no crash library (QZ_CRASH_SHIM): the fault at a frozen terminal is not tried"
CRASHES=(63 4)
if ! faults_end_silently; then
  echo "skipped: crash-63 and crash-4: $FAULTS_WRITE"
  CRASHES=()
fi
for n in ${CRASHES[@]+"${CRASHES[@]}"}; do
  case_dir "crash-$n" config
  OPTS=(--nofile "$n" --env "LD_PRELOAD=$SHIM" --env "QZ_CRASH_MARK=$WORK/crash-$n/reached")
  job "crash-$n" "${START[@]}" type=dir wait=dir freeze 'type=\x1d' sleep=0.2 signal=TERM end=10
done
OPTS=()
wait

for n in ${CRASHES[@]+"${CRASHES[@]}"}; do
  name=crash-$n
  if [ ! -e "$WORK/$name/reached" ]; then
    echo "$name: let off, the crash library was not loaded (a static program)"
    continue
  fi
  expect_eq "$name: the end" "$(got "$name" 'r["end"]')" "{'signal': 'SIGSEGV'}"
  expect_eq "$name: the modes back" "$(got "$name" 'r["modes_as_before"]')" "True"
done

for name in twice enter-stopped closed finish-stop finish-term handover-stop handover-term pause-handover pause-fatal pause-break; do
  echo "$name: $(got "$name" '{k: v for k, v in r.items() if k != "shown"} | {"stops": [{k: v for k, v in s.items() if k not in ("bytes", "after_fg")} for s in r["stops"]]}')"
  [ -s "$WORK/$name.err" ] && fail "$name: the shell said: $(cat "$WORK/$name.err")"
done

expect_stops twice 2
for i in 0 1; do
  expect_eq "twice: the menu drawn again after fg $((i + 1))" "$(got twice "'Enter your choice' in r['stops'][$i]['after_fg']")" "True"
  expect_eq "twice: the keypad on again after fg $((i + 1))" "$(got twice "'\x1b[?1h' in r['stops'][$i]['after_fg']")" "True"
done
expect_end twice "{'exit': 0}"

expect_stops enter-stopped 1
expect_end enter-stopped "{'exit': 0}"
expect_eq "enter-stopped: the file asked for once in the command file" "$(grep -c 'DOWNLOAD a.zip' "$WORK/enter-stopped/QZ.XXX")" "1"

expect_stops closed 1
expect_eq "closed: the end" "$(got closed 'r["end"]')" "{'signal': 'SIGHUP'}"

for name in finish-stop finish-term handover-stop handover-term; do
  [ "$(got "$name" 'r["frozen_bytes"]')" -ge 4000 ] || fail "$name: the terminal's buffer never filled"
done
expect_stops finish-stop 1
expect_end finish-stop "{'exit': 0}"
expect_stops finish-term 0
expect_end finish-term "{'signal': 'SIGTERM'}"
expect_stops handover-stop 1
expect_end handover-stop "{'exit': 42}"
expect_stops handover-term 0
expect_end handover-term "{'signal': 'SIGTERM'}"
[ -e "$WORK/handover-term/setup.args" ] && fail "handover-term: the setup program ran after SIGTERM"

for name in pause-handover pause-fatal pause-break; do
  expect_stops "$name" 1
  expect_eq "$name: the key prompt drawn again after fg" \
    "$(got "$name" "'Hit any key to return to system' in r['stops'][0]['after_fg']")" "True"
done
expect_end pause-handover "{'exit': 42}"
expect_end pause-fatal "{'exit': 2}"
expect_end pause-break "{'exit': 0}"
finish
