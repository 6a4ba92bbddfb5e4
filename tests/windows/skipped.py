#!/usr/bin/env python3
"""What the Windows suite left out, for CI's log: from the JUnit report of a ctest run of the
Windows build, how many tests ran and how many were skipped, each skipped one with what it
needs, and the rows that a test which ran skipped inside (its "SKIP" lines).

Usage: skipped.py JUNIT_XML    (ctest --output-junit JUNIT_XML)
"""
import sys
import xml.etree.ElementTree as ET


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    cases = ET.parse(sys.argv[1]).getroot().iter("testcase")
    ran, skipped, rows = [], [], []
    for case in cases:
        name = case.get("name")
        out = (case.findtext("system-out") or "").strip().splitlines()
        if case.find("skipped") is not None:
            skipped.append((name, out[-1] if out else "no reason given"))
            continue
        ran.append(name)
        rows += [(name, line[len("SKIP "):]) for line in out if line.startswith("SKIP ")]
    print("Windows suite under Wine: %d tests ran, %d skipped" % (len(ran), len(skipped)))
    for name, reason in sorted(skipped):
        print("  skipped %s: %s" % (name, reason))
    for name, row in rows:
        print("  %s skipped inside: %s" % (name, row))
    return 0


if __name__ == "__main__":
    sys.exit(main())
