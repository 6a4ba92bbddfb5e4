#!/usr/bin/env python3
"""Cost of --check and --trace on a large script, against the plain run of the same script.

Usage: diag_bench.py TALVERO [MEGABYTES]   (default 100)

The script: lines that match no command, a display block every 1,000 lines, a loop of 3
passes around all of it and a goto every 100,000 lines to the label after it. For the run,
--check and --trace (standard error discarded) it prints the wall time of one run and the peak
resident memory, which stays the same few megabytes whatever the size.
"""
import os
import subprocess
import sys
import tempfile
import time


def write_script(path, megabytes):
    with open(path, "w") as f:
        f.write("beginprogram\ndo\n3\n")
        n = 0
        while f.tell() < megabytes * 1024 * 1024:
            f.write("  a line of ordinary length that matches no command, number %d\n" % n)
            n += 1
            if n % 1000 == 0:
                f.write("display\nsome text\nenddisplay\n")
            if n % 100000 == 0:
                f.write("goto\nlabel%d:\nlabel%d:\n" % (n, n))
        f.write("doend\nendprogram\n")


def measure(argv):
    """Wall time, peak memory through time(1) (a child of this process would count its copy of
    it; "n/a" without time(1)) and exit status of one run, its output discarded."""
    timed = ["/usr/bin/time", "-f", "%M", "-o", "peak"] if os.path.exists("/usr/bin/time") else []
    start = time.perf_counter()
    with open(os.devnull, "wb") as devnull:
        proc = subprocess.run(timed + argv, stdout=devnull, stderr=devnull)
    elapsed = time.perf_counter() - start
    peak = "n/a"
    if timed:
        with open("peak") as f:
            peak = f.read().split()[-1] + " KiB"
    return elapsed, peak, proc.returncode


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    talvero = os.path.abspath(sys.argv[1])
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    with tempfile.TemporaryDirectory(prefix="talvero-bench-") as work:
        write_script(os.path.join(work, "big.TVR"), megabytes)
        os.chdir(work)
        for mode in ([], ["--check"], ["--trace"]):
            elapsed, peak, status = measure([talvero, "--no-clear"] + mode + ["big"])
            print("%-8s %d MB: %.2f s, peak %s, status %d" % (
                " ".join(mode) or "run", megabytes, elapsed, peak, status))
        os.chdir("/")


if __name__ == "__main__":
    sys.exit(main())
