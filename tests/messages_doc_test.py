#!/usr/bin/env python3
"""Checks that the message table of docs/language.md holds every message the script tests meet.

Usage: messages_doc_test.py LANGUAGE_MD SCRIPTS_DIR

Every test script of a run (banner checked) that ends with status 1 carries its message as its
last expected line of standard output; the table under "## Every message" must list it exactly,
with its names written as placeholders ("name", NAME.var, #name).
"""
import glob
import os
import re
import sys

from report import report
from case_model import load

# A placeholder of the table and what it stands for in a real message.
PLACEHOLDERS = [
    ('"name"', '"[^"]*"'),
    ("NAME\\.var", "[^ ]*\\.(var|ret)"),
    ("NAME\\.ret", "[^ ]*\\.ret"),
    ("name\\.var", "[^\"]*\\.var"),
    ("name\\.ret", "[^\"]*\\.ret"),
    ("\\#name", "#[^\"]*"),
]


def table_patterns(markdown):
    section = markdown.split("\n## Every message\n", 1)[1].split("\n## ", 1)[0]
    patterns = []
    for text in re.findall(r"^\| `([^`]+)`", section, re.M):
        pattern = re.escape(text)
        for placeholder, stands_for in PLACEHOLDERS:
            pattern = pattern.replace(placeholder, stands_for)
        patterns.append((text, re.compile(pattern + r"\Z")))
    return patterns


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        patterns = table_patterns(f.read())
    failures = []
    checked = 0
    for path in sorted(glob.glob(os.path.join(sys.argv[2], "**", "*.TVR"), recursive=True)):
        case = load(path)
        lines = case.expect.split(b"\n")
        # Only runs that start as a run does: a mode without the banner writes no message.
        if case.status != 1 or not case.header or case.stdout_to or len(lines) < 2 \
                or lines[-1] != b"":
            continue
        message = lines[-2].decode("latin-1")
        checked += 1
        if not any(p.match(message) for _, p in patterns):
            failures.append("%s: %r is not in the message table" % (
                os.path.relpath(path, sys.argv[2]), message))
    if checked == 0:
        failures.append("no message found in the script tests")
    return report(failures, checked - len(failures), max(checked, 1))


if __name__ == "__main__":
    sys.exit(main())
