#!/usr/bin/env python3
"""Whole-process throughput of the script reader: a large script of comment blocks.

Usage: reader_bench.py TALVERO [MEGABYTES]   (default 100)
Prints the size, the best wall time of three runs, MB/s and the peak resident memory.
"""
import os
import subprocess
import sys
import tempfile

from timing import best_of


def main():
    talvero = os.path.abspath(sys.argv[1])
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    with tempfile.TemporaryDirectory(prefix="talvero-bench-") as work:
        path = os.path.join(work, "big.TVR")
        block = ("commentary\r\n" + "".join(
            "  A comment line of ordinary length, number %d, with CR LF line ends.\r\n" % i
            for i in range(50)) + "endcommentary\r\n").encode()
        with open(path, "wb") as f:
            f.write(b"beginprogram\r\n")
            for _ in range(megabytes * 1024 * 1024 // len(block)):
                f.write(block)
            f.write(b"endprogram\r\n")
        size = os.path.getsize(path)
        peak_kib = "n/a"
        os.chdir(work)
        best = best_of(talvero, "big")
        # Peak memory through time(1): a child of this process would count its copy of it.
        if os.path.exists("/usr/bin/time"):
            probe = subprocess.run(["/usr/bin/time", "-f", "%M", talvero, "big"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            peak_kib = int(probe.stderr.strip().splitlines()[-1])
        print("script %.1f MB, best of 3: %.3f s, %.0f MB/s, peak RSS %s KiB" % (
            size / 1e6, best, size / 1e6 / best, peak_kib))


if __name__ == "__main__":
    main()
