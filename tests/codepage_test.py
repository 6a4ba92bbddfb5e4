#!/usr/bin/env python3
"""Runs examples/dosmenu.TVR, whose text is in code page 437, with --codepage 437 under a UTF-8
locale in a real terminal (tmux), where the frame must appear as box-drawing characters and a
typed accented letter must choose its entry; and under a name typed with an accented letter.

Usage: codepage_test.py TALVERO EXAMPLES_DIR    (the terminal part is skipped without tmux)
"""
import os
import shutil
import subprocess
import sys
import tempfile

from report import report
from tmux_terminal import Terminal

LOCALE = dict(os.environ, LC_ALL="C.UTF-8")
LOCALE.pop("TALVERO_CODEPAGE", None)
W = 34
FRAME = ["╔" + "═" * W + "╗", "║" + "      Café du Vieux Château".ljust(W) + "║",
         "╠" + "═" * W + "╣", "║" + "  1  Le menu du jour".ljust(W) + "║",
         "║" + "  2  Les crêpes".ljust(W) + "║", "║" + "  é  L'épicerie fine".ljust(W) + "║",
         "║" + "  q  Quitter".ljust(W) + "║", "╚" + "═" * W + "╝"]
EPICERIE = "░ L'épicerie fine : pâtés, thé, café moulu."


def check_name_as_typed(talvero, work, failures):
    """The script's name is shown as typed, in the terminal's set: never taken for code page text
    (examples_test.py checks the menu's whole output through pipes)."""
    shutil.copy(os.path.join(work, "dosmenu.TVR"), os.path.join(work, "menü.TVR"))
    proc = subprocess.run([talvero, "--codepage", "437", "menü"], cwd=work, input=b"q\n",
                          capture_output=True, env=LOCALE, timeout=60)
    out = proc.stdout.decode("utf-8", "replace")
    if proc.returncode != 0 or "\nInterpreting menü.TVR...\n" not in out:
        failures.append("name as typed: status %d, output %r" % (proc.returncode, out[:120]))
    os.unlink(os.path.join(work, "menü.TVR"))


def check_terminal(talvero, work, failures):
    try:
        with Terminal("'%s' --codepage 437 dosmenu" % talvero, work, LOCALE, utf8=True) as term:
            rows = term.wait_for("Votre choix")
            if rows[0:len(FRAME)] != FRAME:  # the menu's newscreen puts the frame on row 1
                failures.append("terminal: frame rows %r" % rows[:len(FRAME)])
            term.type_line("é")
            rows = term.wait_for("(Entrée")
            if EPICERIE not in rows:
                failures.append("terminal: a typed é did not choose its entry: %r" % rows)
            term.type_line("")
            term.wait_for("Votre choix")
            term.type_line("q")
            rows = term.wait_for("EXIT=")
            if "EXIT=0" not in rows or "Au revoir !" not in rows:
                failures.append("terminal: the end of the run: %r" % rows)
    except AssertionError as e:
        failures.append("terminal: %s" % e)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    talvero, examples = os.path.abspath(sys.argv[1]), sys.argv[2]
    failures = []
    passed = 0
    checks = [check_name_as_typed] + ([check_terminal] if shutil.which("tmux") else [])
    with tempfile.TemporaryDirectory(prefix="talvero-codepage-") as work:
        shutil.copytree(examples, work, dirs_exist_ok=True, symlinks=True)
        for check in checks:
            before = len(failures)
            check(talvero, work, failures)
            passed += 1 if len(failures) == before else 0
        left = sorted(os.listdir(work))
        if left != sorted(os.listdir(examples)):
            failures.append("files left behind: %s" % left)
    return report(failures, passed, len(checks))


if __name__ == "__main__":
    sys.exit(main())
