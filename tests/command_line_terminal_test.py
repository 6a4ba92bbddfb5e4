#!/usr/bin/env python3
"""Runs talvero's command-line modes in a real terminal (tmux): what is cleared and what is not.

Usage: command_line_terminal_test.py TALVERO    (exit 77 when tmux is missing: skipped)
"""
import os
import shutil
import sys
import tempfile

from report import report
from tmux_terminal import screen_after

START = "beginprogram\ndisplay\nfirst line\nenddisplay\nendprogram\n"
CLEAR = "beginprogram\ndisplay\nbefore\nenddisplay\nnewscreen\ndisplay\nafter\nenddisplay\n" \
        "endprogram\n"

# (what is tested, arguments, TERM or None for tmux's own, the screen is cleared,
#  lines that must be on the screen)
CASES = [
    ("--help clears nothing and writes no banner", "--help | head -n 2", None, False,
     ["usage: talvero [OPTION]... NAME [/keep]", "EXIT=0"]),
    ("--version clears nothing", "--version", None, False, ["EXIT=0"]),
    ("a mistyped option clears nothing", "-v start", None, False,
     ["talvero: unknown option '-v'", "EXIT=2"]),
    ("an argument after NAME is told after the clear", "start extra", None, True,
     ["first line", "talvero: argument 'extra' ignored", "EXIT=0"]),
    ("--no-clear: no clear at start-up", "--no-clear start", None, False,
     ["Interpreting start.TVR...", "first line", "EXIT=0"]),
    ("--no-clear: no clear at newscreen", "--no-clear clear", None, False,
     ["before", "after", "EXIT=0"]),
    ("TERM=dumb: no clear at start-up", "start", "dumb", False, ["first line", "EXIT=0"]),
    ("TERM=dumb: no clear at newscreen", "clear", "dumb", False, ["before", "after", "EXIT=0"]),
    ("an unknown TERM still gets the ANSI clear", "clear", "talvero-unknown-terminal", True,
     ["after", "EXIT=0"]),
    ("without options start-up clears", "start", None, True, ["first line", "EXIT=0"]),
]


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    if shutil.which("tmux") is None:
        print("tmux not found: skipped")
        return 77
    talvero = os.path.abspath(sys.argv[1])
    failures = []
    passed = 0
    with tempfile.TemporaryDirectory(prefix="talvero-tty-") as work:
        for name, text in (("start.TVR", START), ("clear.TVR", CLEAR)):
            with open(os.path.join(work, name), "w") as f:
                f.write(text)
        for label, args, term, cleared, shown in CASES:
            rows = screen_after("%s %s" % (talvero, args), work, term)
            junk = any(r.startswith("junk") for r in rows)
            before = len(failures)
            if junk == cleared:
                failures.append("%s: %s" % (label, "not cleared" if cleared else "cleared"))
            lacking = [line for line in shown if line not in rows]
            if lacking:
                failures.append("%s: the screen lacks %s: %r" % (label, lacking, rows))
            if args.startswith("--help") and any(r.startswith("T.A.L.V.E.R.O.") for r in rows):
                failures.append("%s: a banner was written" % label)
            if "before" in shown and "after" in shown and rows.index("before") > rows.index(
                    "after"):
                failures.append("%s: the lines are out of order" % label)
            passed += 1 if len(failures) == before else 0
    return report(failures, passed, len(CASES))


if __name__ == "__main__":
    sys.exit(main())
