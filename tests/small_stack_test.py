#!/usr/bin/env python3
"""The whole script suite with a stack of 64 KiB (ulimit -s 64): every case as it expects.

Usage: small_stack_test.py TALVERO SCRIPTS_DIR

A run keeps its large buffers off the stack, so a small stack limit changes nothing: each case
of tests/scripts/ runs with RLIMIT_STACK at 64 KiB (or its own smaller limit) and must give the
output, status and files it gives with any stack.
"""
import glob
import os
import sys

import run_script
from report import report

STACK = 64 * 1024


def main():
    talvero = os.path.abspath(sys.argv[1])
    scripts = sorted(glob.glob(os.path.join(sys.argv[2], "**", "*.TVR"), recursive=True))
    failures = []
    for script in scripts:
        name = os.path.relpath(script, sys.argv[2])
        failures += ["%s: %s" % (name, f) for f in run_script.run(talvero, script, STACK)]
    failed = len({f.split(":", 1)[0] for f in failures})
    return report(failures, len(scripts) - failed, len(scripts))


if __name__ == "__main__":
    sys.exit(main())
