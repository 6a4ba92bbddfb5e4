#!/usr/bin/env python3
"""Runs examples/tour.TVR as a user would, from a copy of examples/, and checks it ends well.

Usage: tour_test.py TALVERO EXAMPLES_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

from report import report


def main():
    talvero, examples = os.path.abspath(sys.argv[1]), sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory(prefix="talvero-tour-") as work:
        shutil.copytree(examples, work, dirs_exist_ok=True, symlinks=True)
        proc = subprocess.run([talvero, "tour"], cwd=work, input=b"Ada\n", capture_output=True,
                              timeout=60)
        out = proc.stdout.decode("latin-1")
        if proc.returncode != 0:
            failures.append("exit status %d" % proc.returncode)
        for wanted in ("You typed:\nAda\n", "  Hello, Ada Lovelace!\n",
                       "Deleting any .VAR/.RET files...\n"):
            if wanted not in out:
                failures.append("output lacks %r" % wanted)
        left = sorted(os.listdir(work))
        if left != sorted(os.listdir(examples)):
            failures.append("files left behind: %s" % left)
    return report(failures, 0 if failures else 1, 1)


if __name__ == "__main__":
    sys.exit(main())
