#!/usr/bin/env python3
"""Renders the manual page with every groff warning on, and checks it covers the command line.

Usage: man_page_test.py TALVERO MAN_PAGE VERSION
"""
import re
import subprocess
import sys

from report import report

SECTIONS = ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "THE LANGUAGE IN BRIEF", "FILES",
            "EXIT STATUS", "ENVIRONMENT", "EXAMPLES", "SEE ALSO")


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    talvero, page, version = sys.argv[1:]
    failures = []
    checks = 0

    checks += 1
    groff = subprocess.run(["groff", "-ww", "-z", "-man", page], capture_output=True, text=True)
    if groff.returncode != 0 or groff.stderr:
        failures.append("groff -ww: status %d, %r" % (groff.returncode, groff.stderr))

    with open(page, encoding="utf-8") as f:
        source = f.read()
    headings = re.findall(r"^\.SH (.*)$", source, re.M)
    for section in SECTIONS:
        checks += 1
        if section not in headings:
            failures.append("no section %s (has %s)" % (section, headings))

    # Every option the usage text names is documented; roff writes a minus as "\-".
    help_text = subprocess.run([talvero, "--help"], capture_output=True, text=True).stdout
    plain = source.replace("\\-", "-")
    for option in sorted(set(re.findall(r"(?<![\w-])--?[a-zA-Z][\w-]*", help_text))):
        checks += 1
        if option not in plain:
            failures.append("option %s of --help is not in the manual page" % option)

    checks += 1
    if '"talvero %s"' % version not in source:
        failures.append("the page does not carry the version %s" % version)

    return report(failures, checks - len(failures), checks)


if __name__ == "__main__":
    sys.exit(main())
