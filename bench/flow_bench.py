#!/usr/bin/env python3
"""Whole-process throughput of control flow: nested loops, and a goto that rescans the script.

Usage: flow_bench.py TALVERO

  loops  a loop of 100 passes around a loop of 1,000 passes around 100 lines that match no
         command: 10 million body lines, with the inner count and doend lines read every pass.
  goto   a 20,000-line script whose loop of 500 passes jumps each time to a label near its end,
         so each pass searches the script again from the program start.

For each it prints the script lines read, the bytes those lines hold, the best wall time of
three runs, lines per second and MB/s scanned, and with strace present, the read and lseek
calls of one run.
"""
import os
import shutil
import subprocess
import sys
import tempfile

from timing import best_of

FILLER = "  a line of ordinary length that matches no command, number %d\r\n"


def loops_script():
    outer, inner, body = 100, 1000, 100
    lines = ["beginprogram", "do", str(outer), "do", str(inner)]
    lines += [FILLER.rstrip("\r\n") % i for i in range(body)]
    lines += ["doend", "doend", "endprogram"]
    body_bytes = sum(len(l) + 2 for l in lines[5:5 + body])
    # Every inner pass reads the body and the inner doend, and every pass but the first of a
    # loop reads its count line again; each outer pass adds the inner do and the outer doend.
    inner_pass = (body + 1, body_bytes + len("doend\r\n"))
    outer_pass = (inner * inner_pass[0] + inner + 2,
                  inner * (inner_pass[1] + len("1000\r\n")) + len("do\r\n") + len("doend\r\n"))
    read = 1 + outer * (outer_pass[0] + 1) + 1
    read_bytes = len("do\r\n") + outer * (outer_pass[1] + len("100\r\n")) + len("endprogram\r\n")
    return lines, read, read_bytes


def goto_script():
    passes, filler = 500, 19992
    lines = ["beginprogram", "do", str(passes), "goto", "near_end:"]
    lines += [FILLER.rstrip("\r\n") % i for i in range(filler)]
    lines += ["near_end:", "doend", "endprogram"]
    # Each search reads every line from the program start up to the label.
    searched = len(lines) - 3
    searched_bytes = sum(len(l) + 2 for l in lines[1:searched + 1])
    return lines, passes * searched, passes * searched_bytes


def system_calls(talvero):
    if shutil.which("strace") is None:
        return "strace n/a"
    probe = subprocess.run(["strace", "-f", "-c", "-e", "trace=read,lseek", talvero, "bench"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    counts = {}
    for row in probe.stderr.splitlines():
        fields = row.split()
        if len(fields) >= 5 and fields[-1] in ("read", "lseek"):
            counts[fields[-1]] = int(fields[3])
    return "read %d, lseek %d" % (counts.get("read", 0), counts.get("lseek", 0))


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    talvero = os.path.abspath(sys.argv[1])
    for name, make in (("loops", loops_script), ("goto", goto_script)):
        lines, read, read_bytes = make()
        with tempfile.TemporaryDirectory(prefix="talvero-bench-") as work:
            with open(os.path.join(work, "bench.TVR"), "w", newline="") as f:
                f.write("".join(l + "\r\n" for l in lines))
            os.chdir(work)
            elapsed = best_of(talvero, "bench")
            calls = system_calls(talvero)
            os.chdir("/")
        print("%-5s %8d script lines, %11d lines read (%.0f MB), best of 3: %.3f s, "
              "%.1f M lines/s, %.0f MB/s; %s" % (
                  name, len(lines), read, read_bytes / 1e6, elapsed, read / elapsed / 1e6,
                  read_bytes / 1e6 / elapsed, calls))


if __name__ == "__main__":
    main()
