# Job control under an interactive shell: a job killed while it waits in the
# background ends there, nothing drawn; bg does not use up its patience; after
# a stop, bg and fg it runs on and does not stop again; a start in a process
# group that no shell controls refuses, and soon.
source "$(dirname "$0")/lib.sh"
sample_config

shell_session() {  # an interactive shell in the terminal, in the scratch directory
  fresh_server
  tmx -f /dev/null new-session -d -x 80 -y 25 -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 "bash --norc -i"
  tmx set-option -g status off
  sleep 0.5
  send "cd $(printf '%q' "$WORK"); clear" Enter
}
qz_pid() { pgrep -P "$(tmx display -p -t 0 '#{pane_pid}')" -x quillzap || true; }
state_of() { awk '{print $3}' "/proc/$1/stat" 2>/dev/null || echo gone; }
wait_state() {  # pid, state (T, or gone), up to 10 s
  local i
  for i in $(seq 1 200); do
    [ "$(state_of "$1")" == "$2" ] && return 0
    sleep 0.05
  done
  return 1
}
# Waiting for a key, as it is once it has drawn what it had to draw: the state
# then (a job that stopped stays T, so it is returned at the deadline, 10 s).
state_when_idle() {
  local i
  for i in $(seq 1 200); do
    [ "$(state_of "$1")" == S ] && break
    sleep 0.05
  done
  state_of "$1"
}
wait_ended() {  # pid: gone, or a zombie its shell has not reaped yet; up to 10 s
  local i
  for i in $(seq 1 200); do
    case $(state_of "$1") in gone | Z) return 0 ;; esac
    sleep 0.05
  done
  return 1
}
wait_qz() {  # up to 20 s: a sanitizer build starts slowly
  local i pid
  for i in $(seq 1 400); do
    pid=$(qz_pid)
    [ -n "$pid" ] && { echo "$pid"; return 0; }
    sleep 0.05
  done
}

# kill %1: bash sends SIGTERM, then SIGCONT; the job ends at once, by SIGTERM.
# Ended is gone, or a zombie that bash has not reaped yet. Bash can miss the
# job's end: its report that the job was continued and its end can come as one
# SIGCHLD, at a moment when bash only counts the signal (right after the kill
# builtin), and it then waits for no child until another one ends. A command
# it runs and waits for (env) makes it reap every child that ended; "Terminated"
# is then its word that the job ended by SIGTERM.
shell_session
send "echo shell-screen; $(printf '%q' "$QZ") &" Enter
pid=$(wait_qz)
wait_state "$pid" T || fail "the background start did not stop"
send "kill %1" Enter
wait_ended "$pid" || fail "kill %1 left it running (state $(state_of "$pid"))"
send "env true; jobs" Enter
wait_for "Terminated"
screen | grep -q "Enter Download Directory" && fail "the first prompt was drawn after kill %1"

# bg again and again: each time the shell continues it, and it stops again,
# waiting for fg; then fg gives it the terminal.
rm -f "$WORK/exit.txt"
shell_session
send "$(printf '%q' "$QZ") 2> err.txt &" Enter
pid=$(wait_qz)
wait_state "$pid" T || fail "the background start did not stop"
for _ in $(seq 1 10); do
  send "bg" Enter
  sleep 0.2
  wait_state "$pid" T || fail "not stopped again after bg"
done
[ -s "$WORK/err.txt" ] && fail "bg made it give up: $(cat "$WORK/err.txt")"
send "fg; echo \$? > exit.txt" Enter
wait_for "Enter Download Directory for this file:"
type_text 'C:\DL'; send Enter
wait_for "Enter your choice"
type_text 5
expect_eq "status after bg ten times and fg" "$(wait_exit)" "0"

# A new shell session running the program, 'ab' typed at its first prompt,
# then stopped by SIGTSTP with the shell back at its prompt; pid is the
# program's. $1 says which case, for the failure.
stopped_at_first_prompt() {
  rm -f "$WORK/exit.txt" "$WORK/stop.txt"
  shell_session
  send "$(printf '%q' "$QZ"); echo \$? > stop.txt" Enter
  wait_for "Enter Download Directory for this file:"
  pid=$(qz_pid)
  type_text 'ab'
  wait_row 1 "Enter Download Directory for this file: ab"
  kill -TSTP "$pid"
  wait_state "$pid" T || fail "$1: SIGTSTP did not stop it"
  for _ in $(seq 1 100); do [ -s "$WORK/stop.txt" ] && break; sleep 0.05; done
}

# Stopped at the menu (kill -TSTP), then bg, then fg: it runs on and stays running.
stopped_at_first_prompt "TSTP, bg and fg"
send "bg" Enter
sleep 0.5
send "fg; echo \$? > exit.txt" Enter
wait_row 1 "Enter Download Directory for this file: ab"
expect_eq "running after TSTP, bg and fg" "$(state_when_idle "$pid")" "S"
type_text 'c'
wait_row 1 "Enter Download Directory for this file: abc"
send Enter
wait_for "Enter your choice"
expect_eq "still running at the menu" "$(state_when_idle "$pid")" "S"
type_text 5
expect_eq "status after TSTP, bg and fg" "$(wait_exit)" "0"

# bg and fg at once: the stop that the background raised (the terminal
# touched from there) comes too late to be taken once the job is in front
# again, and it runs on there instead of stopping with nobody to continue it.
# Whether the shell's fg comes before the program acts on that stop is up to
# the scheduler, so a few rounds.
for round in 1 2 3; do
  stopped_at_first_prompt "round $round"
  send "bg; fg; echo \$? > exit.txt" Enter
  wait_row 1 "Enter Download Directory for this file: ab"
  expect_eq "round $round: running after bg and fg at once" "$(state_when_idle "$pid")" "S"
  send Enter
  wait_for "Enter your choice"
  type_text 5
  expect_eq "round $round: status after bg and fg at once" "$(wait_exit)" "0"
done

# A process group that no shell controls (its parent gone, so stops are
# dropped): a refusal on standard error and status 1, within seconds.
rm -f "$WORK/exit.txt" "$WORK/err.txt" "$WORK/orphan.pid"
shell_session
cat > "$WORK/orphan.py" <<'PY'
import os, sys
if os.fork() == 0:
    os.setpgid(0, 0)
    if os.fork() == 0:
        err = os.open("err.txt", os.O_WRONLY | os.O_CREAT, 0o644)
        os.dup2(err, 2)
        with open("orphan.pid", "w") as f:
            f.write(str(os.getpid()))
        os.execv(sys.argv[1], [sys.argv[1]])
    os._exit(0)  # the group's only link to the session goes
os.wait()
PY
send "python3 orphan.py $(printf '%q' "$QZ")" Enter
for _ in $(seq 1 100); do [ -s "$WORK/orphan.pid" ] && break; sleep 0.05; done
opid=$(cat "$WORK/orphan.pid" 2>/dev/null || echo none)
gone=no
for _ in $(seq 1 200); do  # 10 s
  case $(state_of "$opid") in gone | Z) gone=yes; break ;; esac
  sleep 0.05
done
expect_eq "a start no shell controls ends soon" "$gone" "yes"
[ "$gone" == yes ] || kill -9 "$opid" 2>/dev/null || true
expect_eq "its refusal" "$(cat "$WORK/err.txt" 2>/dev/null)" \
  "quillzap: started in the background, and no shell can bring it to the foreground"
screen | grep -q "Enter Download Directory" && fail "the first prompt was drawn by the orphaned start"
finish
