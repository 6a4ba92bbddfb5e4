#!/usr/bin/env python3
"""talvero.exe on a console: Wine gives a program started from a terminal (tmux) a console, so
the console's own calls are the ones at work: the screen cleared through the console API,
text written with WriteConsoleW from code page 437 (box drawing and accents, each line
starting at the left edge after LF alone), and a typed accented letter read with
ReadConsoleW that chooses its entry. examples/dosmenu.TVR runs as a user would run it.

Usage: console_test.py TALVERO EXAMPLES_DIR    (exit 77 when tmux is missing: skipped)
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from report import report  # noqa: E402
from tmux_terminal import Terminal  # noqa: E402

FRAME = ["╔══════════════════════════════════╗",
         "║      Café du Vieux Château       ║",
         "╠══════════════════════════════════╣"]


def main():
    if shutil.which("tmux") is None:
        print("tmux is missing: skipped")
        return 77
    talvero, examples = os.path.abspath(sys.argv[1]), sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory(prefix="talvero-console-") as work:
        shutil.copy(os.path.join(examples, "dosmenu.TVR"), work)
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("TALVERO_CODEPAGE", None)
        command = "for i in $(seq 30); do echo junk$i; done; '%s' --codepage 437 dosmenu" % talvero
        with Terminal(command, work, env=env, utf8=True) as terminal:
            rows = terminal.wait_for("Votre choix")
            if rows[:3] != FRAME:
                failures.append("the menu is not the first thing on a cleared screen: %r"
                                % rows[:10])
            terminal.type_line("é")
            rows = terminal.wait_for("░ L'épicerie fine")
            terminal.type_line("")
            terminal.wait_for("Votre choix")
            terminal.type_line("q")
            rows = terminal.wait_for("EXIT=")
            if "EXIT=0" not in rows:
                failures.append("the run did not end with status 0: %r" % rows)
    return report(failures, 0 if failures else 1, 1)


if __name__ == "__main__":
    sys.exit(main())
