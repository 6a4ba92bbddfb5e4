#!/usr/bin/env python3
"""A value written to a really full file system: the run must say so, and keep the old value.

Usage: full_disk_test.py TALVERO    (exit 77, skipped, where a tmpfs cannot be mounted)
"""
import os
import subprocess
import sys
import tempfile

from report import report

SCRIPT = b"beginprogram\nvariable\ntotal\nnew value\nendvariable\nendprogram\n"


def main():
    talvero = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="talvero-full-") as mount_point:
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", mount_point],
                                 capture_output=True)
        if mounted.returncode != 0:
            print("cannot mount a tmpfs here: skipped")
            return 77
        try:
            return check(talvero, mount_point)
        finally:
            subprocess.run(["umount", mount_point])


def check(talvero, work):
    with open(os.path.join(work, "full.TVR"), "wb") as f:
        f.write(SCRIPT)
    with open(os.path.join(work, "total.var"), "wb") as f:
        f.write(b"old value\r\n")
    try:  # fill every free block
        with open(os.path.join(work, "filler"), "wb") as f:
            while True:
                f.write(b"x" * 4096)
                f.flush()
    except OSError:
        pass
    proc = subprocess.run([talvero, "full"], cwd=work, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60)
    failures = []
    if proc.returncode != 1:
        failures.append("exit status %d, expected 1" % proc.returncode)
    if not proc.stdout.endswith(b'...\n\n\nERROR WRITING VARIABLE FILE "total.var"!\n'):
        failures.append("output %r" % proc.stdout[-80:])
    value = os.path.join(work, "total.var")
    if not os.path.exists(value) or open(value, "rb").read() != b"old value\r\n":
        failures.append("the earlier value was lost")
    left = sorted(os.listdir(work))
    if left != ["filler", "full.TVR", "total.var"]:
        failures.append("files left: %s" % left)
    return report(failures, 0 if failures else 1, 1)


if __name__ == "__main__":
    sys.exit(main())
