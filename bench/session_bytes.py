#!/usr/bin/python3
"""The bytes a terminal receives over a whole typical session, and how long
they take on a serial line at 9600 and 2400 baud (ten bits a byte): quillzap
(the directory, choices 1 to 4 with two file names, then 5) beside a bash
`read -e` script and whiptail and dialog wizards that ask the same questions
in the same order (a wizard has no menu: one question after another). Each in
an 80x25 pty with the same TERM, the keys typed once the screen has been quiet
for a while. Bytes are the same on every run, so one run of each is the figure.
quillzap's first menu is counted on its own too.

    bench/session_bytes.py path/to/quillzap [TERM]
"""
import os
import shutil
import sys
import tempfile

from bytes_bench import Session

QUESTIONS = [
    ("Enter Download Directory for this file: ", "C:\\DL"),
    ("Enter cmd filename: ", "TEST"),
    ("Enter Forum Name (CIS Page): ", "IBMNET"),
    ("Enter Library Number: ", "7"),
    ("Enter Filename to Download: ", "f000001.zip"),
    ("Enter Filename to Download: ", "f000002.zip"),
    ("Enter Filename to Download: ", ""),
]
CONFIG = b"\"76543,210\"\r\nsecret\r\n555-1234\r\nexit\r\nC:\\TELVANE\r\n"


def typed(s, keys):
    os.write(s.fd, keys.encode())
    return s.drain(0.3)


def quillzap_session(quillzap, term):
    """Every byte of the run, and those of the first menu alone."""
    with tempfile.TemporaryDirectory(prefix="qz-session-") as cwd:
        with open(os.path.join(cwd, "QUILLZAP.CFG"), "wb") as f:
            f.write(CONFIG)
        s = Session([quillzap], term, cwd)
        try:
            out = s.drain(0.5)
            menu = typed(s, QUESTIONS[0][1] + "\r")
            out += menu
            for choice, answers in (("1", [1]), ("2", [2]), ("3", [3]), ("4", [4, 5, 6])):
                out += typed(s, choice)
                for i in answers:
                    out += typed(s, QUESTIONS[i][1] + "\r")
            out += typed(s, "5")
            out += s.drain(1.0)
            if not os.path.exists(os.path.join(cwd, "TEST.CMD")):
                sys.exit("session_bytes: quillzap wrote no TEST.CMD")
            return out, menu
        finally:
            s.close()


def wizard(name, argv_for, term, keys=None):
    """One program per question (whiptail, dialog) or one script for all (bash),
    each answer ended by Enter; or keys typed as they are given."""
    total = b""
    with tempfile.TemporaryDirectory(prefix="qz-session-") as cwd:
        for argv in argv_for:
            s = Session(list(argv), term, cwd)
            try:
                total += s.drain(0.5)
                for a in argv_for[argv] or []:
                    total += typed(s, a + "\r")
                for k in keys or []:
                    total += typed(s, k)
                total += s.drain(0.5)
            finally:
                s.close()
    return total


MENU = [
    (1, 21, "Tamsel Systems Development Corporation"),
    (2, 20, "Telvane Download Command Script Generator"),
    (3, 34, "Version 1.00"),
    (5, 26, "        \u250c\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510"),
    (6, 26, "\u2554" + "\u2550" * 7 + "\u2561 M E N U \u255e" + "\u2550" * 7 + "\u2557"),
    (7, 26, "\u2551       \u2514" + "\u2500" * 9 + "\u2518       \u2551"),
    (8, 26, "\u2551  1. Enter Filename      \u2551"),
    (9, 26, "\u2551  2. Choose Forum        \u2551"),
    (10, 26, "\u2551  3. Choose DL           \u2551"),
    (11, 26, "\u2551  4. Choose Filename     \u2551"),
    (12, 26, "\u255f" + "\u2500" * 25 + "\u2562"),
    (13, 26, "\u2551  5. Finished            \u2551"),
    (14, 26, "\u255a" + "\u2550" * 25 + "\u255d"),
]
CHOICE = "Enter your choice \u2550\u2550\u2550\u2550\u25ba "


def bash_menu_script():
    """The same screens in bash: the menu drawn afresh before each choice, read
    -n 1 for the choice, read -e for each question on row 22."""
    menu = "printf '\\033[H\\033[2J'; " + "; ".join(
        "printf '\\033[%d;%dH%%s' %s" % (r, c, shell_quote(t)) for r, c, t in MENU)
    menu += "; printf '\\033[15;26H'; read -n 1 -p %s c; echo" % shell_quote(CHOICE)
    ask = lambda q: "printf '\\033[22;5H'; read -e -p %s a" % shell_quote(q)
    steps = [ask(QUESTIONS[0][0])]
    for questions in ([1], [2], [3], [4, 5, 6]):
        steps.append(menu)
        steps += [ask(QUESTIONS[i][0]) for i in questions]
    steps.append(menu)
    return ["bash", "--norc", "--noprofile", "-c", "; ".join(steps)]


def bash_script():
    lines = ["read -e -p %s r%d" % (shell_quote(q), i) for i, (q, _) in enumerate(QUESTIONS)]
    return ["bash", "--norc", "--noprofile", "-c", "; ".join(lines)]


def shell_quote(s):
    return "'" + s.replace("'", "'\\''") + "'"


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: session_bytes.py path/to/quillzap [TERM]")
    quillzap = os.path.realpath(sys.argv[1])
    term = sys.argv[2] if len(sys.argv) > 2 else "xterm-256color"
    ours, menu = quillzap_session(quillzap, term)
    rows = [("quillzap", len(ours))]
    answers = [a for _, a in QUESTIONS]
    rows.append(("bash read -e", len(wizard("bash", {tuple(bash_script()): answers}, term))))
    ended = [a + "\r" for a in answers]
    menu_keys = [ended[0], "1", ended[1], "2", ended[2], "3", ended[3], "4"] + ended[4:] + ["5"]
    rows.append(("bash read -e with the same menu", len(wizard("bash", {tuple(bash_menu_script()): None}, term,
                                                                menu_keys))))
    for tool in ("whiptail", "dialog"):
        if shutil.which(tool):
            steps = {}
            for i, (q, a) in enumerate(QUESTIONS):
                steps[(tool, "--title", "step %d" % (i + 1), "--inputbox", q, "8", "60")] = [a]
            rows.append((tool, len(wizard(tool, steps, term))))
    print("A whole session, 80x25 pty, TERM=%s, C.UTF-8: the download directory, a command-file name, a forum,"
          " a library and two file names, then the end (quillzap: choices 1 to 4, then 5; the peers ask the"
          " same seven questions one after another). Time on a serial line at ten bits a byte." % term)
    print()
    print("| program | bytes | against quillzap | at 9600 baud (s) | at 2400 baud (s) |")
    print("|---|---|---|---|---|")
    for name, n in rows:
        print("| %s | %d | %.2fx | %.2f | %.2f |" % (name, n, n / rows[0][1], n * 10 / 9600, n * 10 / 2400))
    print()
    print("quillzap's first menu alone: %d bytes (%.0f%% of its session), %.2f s at 2400 baud."
          % (len(menu), 100.0 * len(menu) / len(ours), len(menu) * 10 / 2400))
    figures = os.environ.get("QZ_FIGURES")
    if figures:
        with open(figures, "a") as f:
            for name, n in rows:
                f.write("session|%s|%d\n" % (name, n))
            f.write("session|menu|%d\n" % len(menu))


if __name__ == "__main__":
    main()
