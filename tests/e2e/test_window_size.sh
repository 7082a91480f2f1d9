# A terminal that says its window has no rows or no columns (a serial line, a
# console that never set them) is taken as 80x25: the menu is drawn, never the
# notice for a small window. A window that does say it is small gets the
# notice, so the check below can see one.
source "$(dirname "$0")/lib.sh"
sample_config
for size in "25 0" "0 80" "0 0" "20 60"; do
  result=$(cd "$WORK" && PYTHONPATH="$HERE" timeout 60 python3 -B - "$QZ" $size <<'PY'
import os, sys, time
from pty_driver import read_for, start, wait_for
size = (int(sys.argv[2]), int(sys.argv[3]))
pid, fd, _ = start([sys.argv[1]], size=size)
seen = read_for(fd, 10, b"for this file:")
os.write(fd, b"C:\\DL\r")
seen += read_for(fd, 5, b"Enter your choice")
menu = b"Enter your choice" in seen
os.write(fd, b"5")
seen += read_for(fd, 2)
status = "running"
end = time.time() + 5
while time.time() < end:
    p, st = os.waitpid(pid, os.WNOHANG)
    if p == pid:
        status = str(os.waitstatus_to_exitcode(st))
        break
    time.sleep(0.01)
else:
    os.kill(pid, 9)
    os.waitpid(pid, 0)
print(menu, b"Please make this window" in seen, status)
PY
)
  read -r menu notice status <<<"$result"
  expect_eq "the menu in a window of $size" "${menu:-}" "True"
  if [ "$size" = "20 60" ]; then
    expect_eq "the notice in a window of 20 rows, 60 columns" "${notice:-}" "True"
  else
    expect_eq "the notice in a window of $size (taken as 80x25)" "${notice:-}" "False"
  fi
  expect_eq "exit status in a window of $size" "${status:-}" "0"
done
finish
