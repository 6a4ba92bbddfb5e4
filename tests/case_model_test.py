#!/usr/bin/env python3
"""The case model reads a case strictly: an unknown key is refused by name, and only the
script's own text (goto targets, the checker's settings) may look like a directive.

Usage: case_model_test.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from case_model import CaseError, parse  # noqa: E402
from report import report  # noqa: E402

# (what is tested, script, the refusal's text or None, the expected output)
CASES = [
    ("a mistyped key", "expcet: hi\nbeginprogram\nendprogram\n",
     "line 1: unknown key 'expcet' in 'expcet: hi'", None),
    ("a label no goto targets", "expect: a\nlater:\nbeginprogram\nendprogram\n",
     "line 2: unknown key 'later' in 'later:'", None),
    ("a label a goto targets", "expect: a\nearly:\nbeginprogram\ngoto\n  Early:\nendprogram\n",
     None, b"a\n"),
    ("a label a goto targets past blank lines",
     "expect: a\nearly:\nbeginprogram\ngoto\n\n \t\nearly:\nendprogram\n", None, b"a\n"),
    ("the checker's settings", "check: ignore TVR204\nexpect: b\nbeginprogram\nendprogram\n",
     None, b"b\n"),
    ("below beginprogram all is script", "expect: c\nbeginprogram\nexpcet: x\nendprogram\n",
     None, b"c\n"),
    ("CR LF line ends", "expect: d\r\nwrong:\r\nbeginprogram\r\n",
     "line 2: unknown key 'wrong' in 'wrong:'", None),
]


def main():
    failures = []
    for label, script, refusal, expect in CASES:
        try:
            case = parse(script.encode("latin-1"))
            got = ("read", case.expect)
        except CaseError as e:
            got = ("refused", str(e))
        want = ("refused", refusal) if refusal is not None else ("read", expect)
        if got != want:
            failures.append("%s: %r, expected %r" % (label, got, want))
    return report(failures, len(CASES) - len(failures), len(CASES))


if __name__ == "__main__":
    sys.exit(main())
