#!/usr/bin/env python3
"""Runs talvero in a real terminal (tmux) and checks what the screen shows.

Usage: terminal_test.py TALVERO    (exit 77 when tmux is missing: skipped)
"""
import os
import shutil
import sys
import tempfile

from report import report
from tmux_terminal import screen_after

def check(name, condition, failures, detail=""):
    if not condition:
        failures.append("%s %s" % (name, detail))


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
        with open(os.path.join(work, "START.TVR"), "w") as f:
            f.write("beginprogram\ndisplay\nfirst line\nenddisplay\nendprogram\n")
        with open(os.path.join(work, "clear.TVR"), "w") as f:
            f.write("beginprogram\ndisplay\nbefore\nenddisplay\nnewscreen\n"
                    "display\nafter\nenddisplay\nendprogram\n")

        for term in (None, "talvero-unknown-terminal"):
            label = "TERM=%s: " % (term or "tmux's own")
            before = len(failures)
            rows = screen_after(talvero + " start", work, term)
            check(label + "banner on row 1", rows[1].startswith("T.A.L.V.E.R.O.  "), failures,
                  repr(rows[1]))
            check(label + "row 2 empty", rows[2] == "", failures, repr(rows[2]))
            check(label + "Interpreting on row 3", rows[3] == "Interpreting start.TVR...",
                  failures, repr(rows[3]))
            check(label + "first display line on row 6", rows[6] == "first line", failures,
                  repr(rows[6]))
            check(label + "screen cleared at start", not any("junk" in r for r in rows), failures)

            rows = screen_after(talvero + " clear", work, term)
            check(label + "after newscreen the next line is on row 1", rows[1] == "after",
                  failures, repr(rows[1:3]))
            check(label + "text before newscreen cleared", "before" not in rows, failures)
            passed += 1 if len(failures) == before else 0

        before = len(failures)
        rows = screen_after(talvero + " clear > out.txt", work)
        with open(os.path.join(work, "out.txt"), "rb") as f:
            out = f.read()
        check("redirected: terminal still cleared", not any("junk" in r for r in rows), failures,
              repr(rows[1:4]))
        check("redirected: no escape byte in the file", b"\x1b" not in out, failures, repr(out))
        check("redirected: the file holds the text", b"before\nafter\n" in out, failures,
              repr(out))
        passed += 1 if len(failures) == before else 0

        # The checker runs nothing of the script, newscreen included, and no start-up clear.
        before = len(failures)
        rows = screen_after(talvero + " --check clear", work)
        check("--check: nothing cleared", "junk30" in rows, failures, repr(rows[1:4]))
        check("--check: no banner", not any(r.startswith("T.A.L.V.E.R.O.") for r in rows),
              failures)
        check("--check: the summary shown", "0 errors, 0 warnings" in rows, failures,
              repr(rows))
        passed += 1 if len(failures) == before else 0

    return report(failures, passed, 4)


if __name__ == "__main__":
    sys.exit(main())
