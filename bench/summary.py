#!/usr/bin/env python3
"""The summary and the guards of a benchmark run, from the figures the
harnesses append to QZ_FIGURES (lines "HARNESS|...|VALUE"), and the README's
copy of the results: the text between <!-- NAME:begin --> and <!-- NAME:end -->
is replaced by the named part of the results files.

    summary.py figures FIGURES          the summary and guards, as markdown
    summary.py readme README RESULTS FUZZ_RESULTS
"""
import os
import re
import sys


def load(path):
    figures = {}
    with open(path) as f:
        for line in f:
            parts = line.rstrip("\n").split("|")
            if len(parts) >= 3:
                figures[tuple(parts[:-1])] = float(parts[-1])
    return figures


OURS = "quillzap, source build"
PACKAGE = "quillzap, package build"
STATIC = "quillzap, static build"


def summary(figures):
    pty = lambda prog, key: figures.get(("pty", prog, key))
    out = []

    def ratio(a, b):
        return a / b if a is not None and b else None

    def shown(x, fmt="%.2f"):
        return "n/a" if x is None else fmt % x

    out.append("## Summary")
    out.append("")
    out.append("Each figure names the harness it comes from; `bench/results.md` holds the whole tables.")
    out.append("")
    out.append("| figure | harness | value |")
    out.append("|---|---|---|")
    row = lambda what, harness, value: out.append("| %s | %s | %s |" % (what, harness, value))
    for prog in (OURS, PACKAGE):
        row("%s: start to prompt against the raw floor, the same-work floor" % prog, "pty_bench",
            "%s, %s" % (shown(ratio(pty(prog, "start_ms"), pty("raw floor", "start_ms")), "%.2fx"),
                        shown(ratio(pty(prog, "start_ms"), pty("same-work floor", "start_ms")), "%.2fx")))
    row("%s: start to prompt against the raw floor linked statically too" % STATIC, "pty_bench",
        shown(ratio(pty(STATIC, "start_ms"), pty("raw floor, static", "start_ms")), "%.2fx"))
    row("package build against dialog, same run: start, Pss, VmHWM", "pty_bench",
        ", ".join(shown(ratio(pty(PACKAGE, k), pty("dialog", k)), "%.2fx") for k in ("start_ms", "pss_kib", "vmhwm_kib")))
    for prog in (OURS, PACKAGE, STATIC, "raw floor", "same-work floor", "bash read -e", "dialog", "whiptail"):
        if pty(prog, "pss_kib") is not None:
            row("%s: VmHWM, Pss, private dirty at the prompt (KiB)" % prog, "pty_bench",
                "%.0f, %.0f, %.0f" % (pty(prog, "vmhwm_kib"), pty(prog, "pss_kib"), pty(prog, "private_dirty_kib")))
    for prog in (OURS, PACKAGE, "bash read -e", "dialog"):
        row("%s: CPU per key against the raw floor (keys back to back)" % prog, "pty_bench",
            shown(ratio(pty(prog, "cpu_per_key_us"), pty("raw floor", "cpu_per_key_us")), "%.2fx"))
    for prog in (OURS, PACKAGE, "raw floor, same working set", "bash read -e", "dialog"):
        row("%s: CPU per key after a 1-20 ms pause against the raw floor" % prog, "pty_bench",
            shown(ratio(pty(prog, "paused_cpu_per_key_us"), pty("raw floor", "paused_cpu_per_key_us")), "%.2fx"))
    for prog in ("quillzap", "raw floor", "same-work floor"):
        start, key = figures.get(("syscalls", prog, "start")), figures.get(("syscalls", prog, "per_key"))
        if start is not None:
            row("%s: system calls to the first prompt, per key" % prog, "syscalls.py (strace)", "%.0f, %.1f" % (start, key))
    start, key = figures.get(("instructions", "start")), figures.get(("instructions", "per_key"))
    if start is not None and key is not None:
        row("instructions to the first prompt, per key typed there", "instructions.py (callgrind)",
            "{:,.0f}, {:,.0f}".format(start, key))
    per_name = figures.get(("instructions", "per_name"))
    row("instructions per name at choice 4", "instructions.py (callgrind)",
        "n/a" if per_name is None else "{:,.0f}".format(per_name))
    session = lambda prog: figures.get(("session", prog))
    if session("quillzap"):
        row("a whole session: bytes, at 9600 and 2400 baud; its first menu", "session_bytes.py",
            "%.0f, %.2f s, %.2f s; %.0f" % (session("quillzap"), session("quillzap") / 960, session("quillzap") / 240,
                                          session("menu") or 0))
        for prog in ("bash read -e", "bash read -e with the same menu", "whiptail", "dialog"):
            row("%s: a whole session's bytes against quillzap's" % prog, "session_bytes.py",
                shown(ratio(session(prog), session("quillzap")), "%.2fx"))
    row("100,000 names against the bare writes, against awk", "download_bench",
        "%s, %s" % (shown(figures.get(("download", "vs_limit")), "%.2fx"), shown(figures.get(("download", "vs_awk")), "%.2fx")))
    row("the kernel's share of the CPU of the 100,000-name run", "download_bench (getrusage)",
        shown(figures.get(("download", "kernel_share")), "%.0f%%"))
    row("100 MiB of blanks in QUILLZAP.CFG against the bare reads", "config_bench",
        shown(figures.get(("config", "vs_limit")), "%.2fx"))
    out.append("")

    out.append("## Guards")
    out.append("")
    out.append("Each limit the program must keep, with what this run measured:")
    out.append("")
    out.append("| guard | harness | limit | measured | kept |")
    out.append("|---|---|---|---|---|")

    def guard(what, harness, limit, value, fmt, ok):
        verdict = "n/a" if value is None else ("yes" if ok(value) else "**no**")
        out.append("| %s | %s | %s | %s | %s |" % (what, harness, limit, shown(value, fmt), verdict))

    for prog in (OURS, PACKAGE):
        guard("%s: key to echo against the raw floor" % prog, "pty_bench", "<= 1.10x",
              ratio(pty(prog, "echo_us"), pty("raw floor", "echo_us")), "%.2fx", lambda v: v <= 1.10)
    guard("100,000 names against the bare 512-byte writes", "download_bench", "<= 1.75x",
          figures.get(("download", "vs_limit")), "%.2fx", lambda v: v <= 1.75)
    guard("100,000 names against awk writing the same blocks", "download_bench", "<= 0.9x",
          figures.get(("download", "vs_awk")), "%.2fx", lambda v: v <= 0.9)
    guard("instructions per 11-character name", "instructions.py", "<= 2,500",
          figures.get(("instructions", "per_name")), "%.0f", lambda v: v <= 2500)
    guard("100 MiB of blanks in QUILLZAP.CFG against the bare reads", "config_bench", "<= 1.2x",
          figures.get(("config", "vs_limit")), "%.2fx", lambda v: v <= 1.2)
    for delay, label in (("default", "100 (default)"), ("50", "50")):
        ms = figures.get(("esc", delay))
        limit = (100 if delay == "default" else int(delay)) + 2
        guard("a lone Esc resolved, ESCDELAY=%s" % label, "esc_bench", "<= %d ms" % limit, ms, "%.1f ms",
              lambda v, limit=limit: v <= limit)
    out.append("")
    return "\n".join(out)


def section(text, heading):
    """The body of the markdown section with this heading (to the next heading of its level or above)."""
    m = re.search(r"^(#+) %s\n(.*?)(?=^#{1,%d} |\Z)" % (re.escape(heading), 9), text, re.S | re.M)
    if not m:
        return ""
    level = len(m.group(1))
    body = m.group(2)
    stop = re.search(r"^#{1,%d} " % level, body, re.M)
    return (body[:stop.start()] if stop else body).strip("\n")


def commit_of(results):
    m = re.search(r"^- commit: (.*)$", results, re.M)
    return m.group(1) if m else "unknown"


def splice(readme, name, text):
    pattern = re.compile(r"(<!-- %s:begin -->\n).*?(<!-- %s:end -->)" % (name, name), re.S)
    if not pattern.search(readme):
        sys.exit("summary.py: the README has no <!-- %s:begin --> ... <!-- %s:end --> block" % (name, name))
    return pattern.sub(lambda m: m.group(1) + text.strip("\n") + "\n" + m.group(2), readme)


def splice_whole_file(readme, name, path):
    """The tables of a results file of its own (its heading and the line that
    names the script left out), where the README has the block for it."""
    if "<!-- %s:begin -->" % name not in readme or not os.path.exists(path):
        return readme
    with open(path) as f:
        lines = f.read().splitlines()
    body = ["#" + l if l.startswith("##") else l  # a level below the README's section
            for l in lines if not l.startswith("# ") and not l.startswith("Written by")]
    link = "From [`bench/%s`](bench/%s):" % (os.path.basename(path), os.path.basename(path))
    return splice(readme, name, link + "\n\n" + "\n".join(body).strip("\n"))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "figures":
        print(summary(load(sys.argv[2])))
    elif len(sys.argv) == 5 and sys.argv[1] == "readme":
        readme_path, results_path, fuzz_path = sys.argv[2:]
        with open(readme_path) as f:
            readme = f.read()
        with open(results_path) as f:
            results = f.read()
        head = "\n".join(l for l in results.splitlines() if l.startswith("- ") and ":" in l and
                         l.split(":")[0][2:] in ("commit", "date", "machine", "compiler"))
        block = "From [`bench/results.md`](bench/results.md):\n\n" + head + "\n"
        for heading in ("Summary", "Guards", "Bytes per editing key"):
            block += "\n#### " + heading + "\n\n" + section(results, heading) + "\n"
        readme = splice(readme, "bench", block)
        readme = splice(readme, "esc", "From [`bench/results.md`](bench/results.md), commit %s:\n\n%s"
                        % (commit_of(results), section(results, "A lone Esc")))
        if section(results, "Terminal descriptions"):
            readme = splice(readme, "sweep", "From [`bench/results.md`](bench/results.md), commit %s: %s"
                            % (commit_of(results), section(results, "Terminal descriptions")))
        try:
            with open(fuzz_path) as f:
                fuzz = f.read()
            head = "\n".join(l for l in fuzz.splitlines() if l.startswith(("- commit", "- date")))
            table = fuzz[fuzz.index("One run"):] if "One run" in fuzz else ""
            readme = splice(readme, "fuzz", "From [`bench/fuzz.md`](bench/fuzz.md):\n\n" + head + "\n\n" + table)
        except FileNotFoundError:
            pass
        readme = splice_whole_file(readme, "hardening", os.path.join(os.path.dirname(results_path), "hardening.md"))
        readme = splice_whole_file(readme, "package", os.path.join(os.path.dirname(results_path), "package-size.md"))
        with open(readme_path, "w") as f:
            f.write(readme)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
