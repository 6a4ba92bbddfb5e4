#!/usr/bin/env python3
"""Checks that the README's apt-get line installs every package that CI installs.

Usage: readme_test.py README CI_RUN
"""
import re
import sys

from report import report


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1]) as f:
        readme = f.read()
    with open(sys.argv[2]) as f:
        ci = f.read()
    failures = []
    lines = re.findall(r"^apt-get update && apt-get install -y (.*)$", readme, re.M)
    ci_packages = re.search(r"^packages=\((.*)\)$", ci, re.M)
    if len(lines) != 1 or not ci_packages:
        failures.append("one apt-get line in the README (%d) and a package list in CI (%s)" %
                        (len(lines), bool(ci_packages)))
        return report(failures, 0, 1)
    lacking = sorted(set(ci_packages.group(1).split()) - set(lines[0].split()))
    if lacking:
        failures.append("the README's apt-get line lacks %s" % lacking)
    return report(failures, 1 - len(failures), 1)


if __name__ == "__main__":
    sys.exit(main())
