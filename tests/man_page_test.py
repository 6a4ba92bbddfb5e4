#!/usr/bin/env python3
"""Renders the manual page with every groff warning on, and checks it covers the command line,
keeps its sections in the usual order and its words whole, and has examples that stand alone.

Usage: man_page_test.py TALVERO MAN_PAGE VERSION
"""
import re
import subprocess
import sys

from report import report

SECTIONS = ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "THE LANGUAGE IN BRIEF", "EXIT STATUS",
            "ENVIRONMENT", "FILES", "EXAMPLES", "AUTHORS", "REPORTING BUGS", "COPYRIGHT",
            "SEE ALSO")
# Words that a hyphenated line break would cut, as in ex-itprogram.
WHOLE = ("exitprogram", "beginprogram", "endprogram", "TALVERO_CODEPAGE", "TALVERO_DAP_TERMINAL",
         "viewvariable", "showreturns", "userinput")
ENVIRONMENT = ("TERM", "TALVERO_CODEPAGE", "TALVERO_DAP_TERMINAL", "LANG", "LC_ALL",
               "LC_CTYPE")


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

    checks += 1
    if [h for h in headings if h in SECTIONS] != list(SECTIONS):
        failures.append("sections out of order: %s" % headings)

    environment = source.split(".SH ENVIRONMENT", 1)[-1].split("\n.SH ", 1)[0]
    for variable in ENVIRONMENT:
        checks += 1
        if ".B" not in environment or variable not in environment:
            failures.append("ENVIRONMENT lacks %s" % variable)

    # Every example that runs a script starts in a fresh directory, so none sees what an
    # earlier one left.
    for example in re.findall(r"^\.EX\n(.*?)^\.EE", source, re.M | re.S):
        runs = re.search(r"^talvero (?!\\-\\-check)", example, re.M)
        if runs:
            checks += 1
            if not example.startswith('cd "$(mktemp \\-d)"'):
                failures.append("an example runs in a directory it shares: %r" % example)

    # Every option the usage text names is documented; roff writes a minus as "\-".
    help_text = subprocess.run([talvero, "--help"], capture_output=True, text=True).stdout
    plain = source.replace("\\-", "-")
    for option in sorted(set(re.findall(r"(?<![\w-])--?[a-zA-Z][\w-]*", help_text))):
        checks += 1
        if option not in plain:
            failures.append("option %s of --help is not in the manual page" % option)

    # Rendered narrow, so that lines break often, every option and keyword stays whole.
    rendered = subprocess.run(["groff", "-man", "-Tutf8", "-P-cbou", "-rLL=30n", page],
                              capture_output=True, text=True).stdout
    words = set(re.findall(r"[\w-]+", rendered.replace("\u2010", "-")))
    for word in WHOLE + tuple(re.findall(r"(?<![\w-])--?[a-zA-Z][\w-]*", help_text)):
        checks += 1
        if word not in words:
            failures.append("%s is not whole in the rendered page" % word)
    checks += 1
    cut = [line for line in rendered.split("\n") if line.endswith("\u2010")]
    if cut:
        failures.append("hyphenated line ends: %s" % cut)

    checks += 1
    if '"talvero %s"' % version not in source:
        failures.append("the page does not carry the version %s" % version)

    return report(failures, checks - len(failures), checks)


if __name__ == "__main__":
    sys.exit(main())
