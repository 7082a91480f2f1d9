# Real stops under a job-control shell (job_shell.py): at the menu twice, and
# a terminal that closes while the job is stopped. At every stop the shell finds its own
# terminal: cooked modes, the cursor shown, the keypad off; after fg the
# screen is drawn again and the keys are read raw.
source "$(dirname "$0")/lib.sh"
SHELL_PY="$HERE/job_shell.py"

# Runs a case in a directory of its own, in the background: name, then the
# steps. The setup for it (a configuration, a stand-in setup program) is made
# first by the caller in $WORK/name.
job() {
  local name=$1
  shift
  (timeout 90 python3 -B "$SHELL_PY" --cwd "$WORK/$name" "$QZ" -- "$@" > "$WORK/$name.json" 2> "$WORK/$name.err") &
}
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

wait

for name in twice closed; do
  echo "$name: $(got "$name" '{k: v for k, v in r.items() if k != "shown"} | {"stops": [{k: v for k, v in s.items() if k not in ("bytes", "after_fg")} for s in r["stops"]]}')"
  [ -s "$WORK/$name.err" ] && fail "$name: the shell said: $(cat "$WORK/$name.err")"
done

expect_stops twice 2
for i in 0 1; do
  expect_eq "twice: the menu drawn again after fg $((i + 1))" "$(got twice "'Enter your choice' in r['stops'][$i]['after_fg']")" "True"
  expect_eq "twice: the keypad on again after fg $((i + 1))" "$(got twice "'\x1b[?1h' in r['stops'][$i]['after_fg']")" "True"
done
expect_end twice "{'exit': 0}"

expect_stops closed 1
expect_eq "closed: the end" "$(got closed 'r["end"]')" "{'signal': 'SIGHUP'}"

finish
