#!/usr/bin/env python3
"""Fails every system call of a run in turn, and delivers signals at every
call, checking what the man page promises. Slow (minutes): not part of the
default test command.

usage: tests/sweep/fault_sweep.py [--build DIR] [--jobs N] [--errno NAME]
                                  [--signals LIST] [--stride K] [--only scripted|interactive]
                                  [--calls NAME,...]

Two sessions, each traced once with strace(1) to list its system calls:
- scripted: the typical keys from a file, standard output to a file;
- interactive: the same keys typed at a pseudo-terminal by a job-control
  shell (tests/e2e/job_shell.py), the program a job in its own process group.
Then, for every call (every STRIDE-th with --stride), one run with that call
failed (strace -e inject=NAME:error=ERRNO:when=K), and one run for each signal
delivered as the call is entered (inject=NAME:signal=SIG:when=K). The stop
signals are delivered for real by the job shell instead, between the keys of
the interactive session, each followed by fg.

The promises checked for each run:
- no hang: it ends within its deadline (20 s);
- the right status: one the man page lists (0, 1, 2, 3, 8, 255, 128+N for the
  signal delivered), and 0 or 128+N when nothing but a signal came;
- nothing lost: the command file is the golden one, or (for a status other than
  0 and 3, which promise it whole) a part of it from its start, ending at a
  whole line after a signal other than a crash's;
- the terminal's modes back (interactive): as they were before the job started.
Prints one line per broken promise and a summary of points tried and promises kept.
"""
import argparse, concurrent.futures, json, os, re, shutil, signal, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
GOLDEN = os.path.join(ROOT, "tests", "golden", "typical.cmd")
CONFIG = b'"76543,210"\r\nsecret\r\n555-1234\r\nCD \\\r\nC:\\TELVANE\r\n'
KEYS = ["C:\\DL\r", "1test\r", "2IBMNET\r", "37\r", "4a.zip\r", "b.arc\r", "c.txt\r", "\r", "5"]
DEADLINE = 20
CATCHABLE = ["HUP", "INT", "QUIT", "USR1", "USR2", "PIPE", "ALRM", "TERM", "CHLD", "CONT", "WINCH", "URG",
             "XCPU", "XFSZ", "VTALRM", "PROF", "IO", "PWR", "SYS", "TRAP", "ABRT", "BUS", "FPE", "ILL", "SEGV"]
STOPS = ["TSTP", "TTIN", "TTOU"]
# Delivered as strace does, these look like the kernel's own: a crash, after
# which nothing more is written out, so the file may stop inside a line.
CRASHES = {signal.SIGSEGV, signal.SIGBUS, signal.SIGFPE, signal.SIGILL, signal.SIGABRT, signal.SIGSYS, signal.SIGTRAP}


def golden_body():
    with open(GOLDEN, "rb") as f:
        lines = f.read().split(b"\r\n")
    return b"\r\n".join(lines[:1] + lines[3:])


def body(data):  # the date and time of the header aside
    lines = data.split(b"\r\n")
    return b"\r\n".join(lines[:1] + lines[3:]) if len(lines) > 3 else data


def scratch():
    d = tempfile.mkdtemp(prefix="qz-sweep-")
    with open(os.path.join(d, "QUILLZAP.CFG"), "wb") as f:
        f.write(CONFIG)
    with open(os.path.join(d, "keys"), "wb") as f:
        f.write("".join(KEYS).replace("\r", "\n").encode())
    return d


def strace_argv(inject, trace_file="/dev/null"):
    argv = [shutil.which("strace") or "strace", "-qq", "-o", trace_file]
    if inject:
        argv += ["-e", "trace=" + inject.split(":")[0], "-e", "inject=" + inject]
    return argv


def limit_files():
    import resource
    resource.setrlimit(resource.RLIMIT_FSIZE, (64 << 20, 64 << 20))


def run_scripted(qz, inject=None, trace_file="/dev/null"):
    d = scratch()
    try:
        with open(os.path.join(d, "keys"), "rb") as keys, open(os.path.join(d, "out"), "wb") as out:
            p = subprocess.Popen(strace_argv(inject, trace_file) + [qz], cwd=d, stdin=keys, stdout=out,
                                 stderr=subprocess.DEVNULL, preexec_fn=limit_files, start_new_session=True)
            try:
                p.wait(timeout=DEADLINE)
                status = p.returncode
                status = status if status >= 0 else 128 - status  # strace passes a signal's end on as it was
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()
                status = "hang"
        cmd = os.path.join(d, "TEST.CMD")
        data = open(cmd, "rb").read() if os.path.exists(cmd) else None
        return {"status": status, "file": data}
    finally:
        shutil.rmtree(d, ignore_errors=True)


def run_interactive(qz, inject=None, stop_at=None, trace_file="/dev/null"):
    """One interactive session, in a child of its own (the job shell needs a session)."""
    d = scratch()
    try:
        argv = [sys.executable, "-B", os.path.abspath(__file__), "--one-interactive", d, qz, json.dumps(
            {"inject": inject, "stop_at": stop_at, "trace": trace_file})]
        try:
            out = subprocess.run(argv, capture_output=True, timeout=DEADLINE * 3).stdout
            report = json.loads(out.decode() or "{}")
        except (subprocess.TimeoutExpired, ValueError):
            report = {"end": "hang"}
        end = report.get("end")
        if isinstance(end, dict) and "exit" in end:
            status = end["exit"]
        elif isinstance(end, dict) and "signal" in end:
            status = 128 + getattr(signal, end["signal"])
        else:
            status = "hang"
        cmd = os.path.join(d, "TEST.CMD")
        data = open(cmd, "rb").read() if os.path.exists(cmd) else None
        return {"status": status, "file": data, "modes": report.get("modes_as_before"),
                "stops": len(report.get("stops", []))}
    finally:
        shutil.rmtree(d, ignore_errors=True)


def one_interactive(d, qz, trial):
    sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
    import job_shell
    job_shell.detach()
    trial = json.loads(trial)
    argv = ([] if trial["inject"] is None and trial["trace"] == "/dev/null" else strace_argv(trial["inject"], trial["trace"]))
    js = job_shell.JobShell(argv + [qz], cwd=d, env={"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
    try:
        # The screen is drawn by its changes, so a prompt seen once is not seen
        # again: the keys go a little apart, and type-ahead is kept.
        js.wait_for(b"for this file:", 5)
        for i, keys in enumerate(KEYS):
            if js.end is not None:
                break
            if trial["stop_at"] is not None and trial["stop_at"][0] == i:
                js.signal(getattr(signal, "SIG" + trial["stop_at"][1]))
                js.wait_stop(5)
                js.fg(0.1)
            js.type(keys.encode())
            js.sleep(0.15)
        js.wait_end(DEADLINE)
        print(json.dumps(js.report()))
    finally:
        js.close()


# Calls no failure of which the program can meet: brk never fails with an
# error (it gives the old break back, which the C library looks at), the
# process's own ids and umask have no failure, and the first execve is strace's own.
NEVER_FAIL = {"brk", "execve", "exit_group", "exit", "getpid", "getppid", "gettid", "getpgrp", "getuid", "geteuid",
              "getgid", "getegid", "umask"}


def calls(trace_file):
    """(name, k): the k-th call of that name, for every call the trace shows,
    and how many of them the loader and the C library make before the program's
    own code runs (up to getrandom, the library's last start-up call, or rseq)."""
    seen, out = {}, []
    with open(trace_file, errors="replace") as f:
        for line in f:
            m = re.match(r"(?:\d+ +)?([a-z_0-9]+)\(", line)
            if not m:
                continue
            name = m.group(1)
            seen[name] = seen.get(name, 0) + 1
            out.append((name, seen[name]))
    names = [n for n, _ in out]
    start = 0
    for mark in ("getrandom", "rseq", "set_robust_list"):
        if mark in names:
            start = names.index(mark) + 1
            break
    return out, start


def judge(kind, point, how, r, signo=None):
    """The broken promises of one run, as lines."""
    broken = []
    status, data = r["status"], r["file"]
    allowed = {0, 1, 2, 3, 8, 255}
    if kind == "interactive":
        allowed.add(128 + signal.SIGHUP)  # a write to the terminal that fails is a hang-up
    if signo is not None:
        allowed = {0, 128 + signo} | ({1, 2} if signo in (signal.SIGPIPE, signal.SIGXFSZ) else set())
    if status == "hang":
        broken.append("hang")
    elif status not in allowed:
        broken.append("status %s" % status)
    golden = golden_body()
    got = body(data) if data is not None else b""
    if status in (0, 3) and got != golden and not (signo == signal.SIGINT and golden.startswith(got)):
        broken.append("status %s with the command file not whole (%d of %d bytes)" % (status, len(got), len(golden)))
    elif not golden.startswith(got):
        broken.append("the command file is not the golden one's start")
    elif signo is not None and signo not in CRASHES and got and not got.endswith(b"\r\n"):
        broken.append("the command file ends inside a line")
    if kind == "interactive" and r.get("modes") is False:
        broken.append("terminal modes not back")
    return ["%s %s %s: %s" % (kind, point, how, b) for b in broken]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--errno", default="EIO")
    ap.add_argument("--signals", default=",".join(CATCHABLE))
    ap.add_argument("--stride", type=int, default=1)
    ap.add_argument("--only", choices=["scripted", "interactive"])
    ap.add_argument("--calls", help="only the calls of these names (ioctl,write)")
    ap.add_argument("--one-interactive", nargs=3, help=argparse.SUPPRESS)
    a = ap.parse_args()
    if a.one_interactive:
        return one_interactive(*a.one_interactive)
    if shutil.which("strace") is None:
        raise SystemExit("fault_sweep.py: strace is missing (scripts/install-deps.sh bench brings it)")
    qz = os.path.join(a.build, "quillzap")
    sigs = [s for s in a.signals.split(",") if s]
    tried = kept = 0
    broken = []
    kinds = [a.only] if a.only else ["scripted", "interactive"]
    with tempfile.TemporaryDirectory() as t, concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        for kind in kinds:
            run = run_scripted if kind == "scripted" else run_interactive
            trace = os.path.join(t, kind + ".trace")
            base = run(qz, None, trace_file=trace)
            broken += judge(kind, "-", "untouched", base)
            every, start = calls(trace)
            points = [c for c in every[start:] if c[0] not in NEVER_FAIL][::a.stride]
            if a.calls:
                points = [c for c in points if c[0] in a.calls.split(",")]
            work = []
            for name, k in points:
                work.append(("%s#%d" % (name, k), a.errno, None, "%s:error=%s:when=%d" % (name, a.errno, k)))
                for s in sigs:
                    work.append(("%s#%d" % (name, k), "SIG" + s, getattr(signal, "SIG" + s),
                                 "%s:signal=SIG%s:when=%d" % (name, s, k)))
            if kind == "interactive" and not a.calls:
                for i in range(len(KEYS)):
                    for s in STOPS:
                        work.append(("key %d" % i, "SIG%s then fg" % s, None, ("stop", i, s)))
            futures = {}
            for point, how, signo, inject in work:
                if isinstance(inject, tuple):
                    f = pool.submit(run_interactive, qz, None, [inject[1], inject[2]])
                else:
                    f = pool.submit(run, qz, inject)
                futures[f] = (point, how, signo)
            n = len(futures)
            for f in concurrent.futures.as_completed(futures):
                point, how, signo = futures[f]
                lines = judge(kind, point, how, f.result(), signo)
                tried += 1
                kept += not lines
                broken += lines
            print("%s: %d calls in the untouched run, %d of them before the program's own code and %d that cannot fail"
                  " left out; %d runs" % (kind, len(every), start,
                                          sum(1 for c in every[start:] if c[0] in NEVER_FAIL), n), flush=True)
    for line in sorted(broken):
        print(line)
    print("fault_sweep: %d runs, %d kept every promise, %d broke one (%d broken promises)" %
          (tried, kept, tried - kept, len(broken)))
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
