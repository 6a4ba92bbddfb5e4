#!/usr/bin/env python3
"""Every finding code of the checker's catalogue has its section in docs/language.md, and no
section names a code the catalogue lacks.

Usage: codes_doc_test.py REPOSITORY
"""
import os
import re
import sys


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    repo = sys.argv[1]
    with open(os.path.join(repo, "diag", "finding_codes.cpp")) as f:
        catalogue = set(re.findall(r'\{"(TVR\d{3})"', f.read())) - {"TVR199", "TVR299"}
    with open(os.path.join(repo, "docs", "language.md")) as f:
        documented = set(re.findall(r"^#### (TVR\d{3}): ", f.read(), re.M))
    failures = ["no section for %s" % c for c in sorted(catalogue - documented)]
    failures += ["a section for %s, which no finding has" % c for c in sorted(documented - catalogue)]
    for failure in failures:
        print("FAIL " + failure)
    print("%d codes, %d failed" % (len(catalogue), len(failures)))
    return 1 if failures or not catalogue else 0


if __name__ == "__main__":
    sys.exit(main())
