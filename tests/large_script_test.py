#!/usr/bin/env python3
"""A script past 2 GiB: beginprogram, a goto target and a do loop all lie beyond 2^31 bytes.

Usage: large_script_test.py TALVERO

The file is sparse: its holes read as NUL bytes, which make empty lines, so it costs no disk
space. Exits 77 (skipped) where the file system cannot hold such a file.
"""
import os
import subprocess
import sys
import tempfile

HOLE = (1 << 31) + (64 << 20)


def main():
    talvero = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="talvero-large-") as work:
        path = os.path.join(work, "big.TVR")
        try:
            with open(path, "wb") as f:
                f.seek(HOLE)
                f.write(b"\nbeginprogram\ngoto\nfar:\ndisplay\nskipped\nenddisplay\n"
                        b"far:\ndo\n2\ndisplay\npass\nenddisplay\ndoend\nendprogram\n")
        except OSError as e:
            print("skipped: %s" % e)
            return 77
        proc = subprocess.run([talvero, "big"], cwd=work, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120)
        body = proc.stdout.split(b"\n", 5)[-1]
        if proc.returncode != 0 or body != b"pass\npass\n" or proc.stderr:
            print("FAIL: status %d, output %r, stderr %r" % (proc.returncode, body, proc.stderr))
            return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
