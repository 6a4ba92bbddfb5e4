#!/usr/bin/env python3
"""Whole-process cost of --codepage on the display path: the same run with and without it.

Usage: codepage_bench.py TALVERO

A loop of 10,000 passes around a display block of 100 lines, shown to /dev/null under a UTF-8
locale: 1 million display lines of code page 437 text, in four kinds of block:

  ascii  lines of ASCII only, as most scripts hold
  text   framed lines of words: box-drawing bytes and accented letters among ASCII
  frame  lines of box-drawing bytes only, none of them ASCII
  menu   the lines of a framed menu, as examples/dosmenu.TVR shows it, over and over

For each it prints the best wall time of 15 runs without a code page and with --codepage
437, their ratio, and the same for the CPU time (user + system) of the runs.
"""
import os
import sys
import tempfile

from timing import best_of

MENU = ["╔" + "═" * 34 + "╗", "║      Café du Vieux Château       ║", "╠" + "═" * 34 + "╣",
        "║  1  Le menu du jour %03d          ║", "║  2  Les crêpes                   ║",
        "║  é  L'épicerie fine              ║", "║  q  Quitter                      ║",
        "╚" + "═" * 34 + "╝", "Votre choix, puis Entrée :"]
KINDS = (("ascii", ["  a line of ordinary length that matches no command, %03d"]),
         ("text", ["║ Café du Vieux Château, ligne %03d    ║"]),
         ("frame", ["╠" + "═" * 35 + "╣"]),
         ("menu", MENU))


def script(block):
    body = [block[i % len(block)].replace("%03d", "%03d" % i).encode("cp437")
            for i in range(100)]
    lines = [b"beginprogram", b"do", b"10000", b"display"] + body + [b"enddisplay", b"doend",
                                                                     b"endprogram"]
    return b"".join(l + b"\r\n" for l in lines), sum(len(l) for l in body) * 10000


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    talvero = os.path.abspath(sys.argv[1])
    os.environ["LC_ALL"] = "C.UTF-8"
    os.environ.pop("TALVERO_CODEPAGE", None)
    for kind, block in KINDS:
        text, shown = script(block)
        with tempfile.TemporaryDirectory(prefix="talvero-bench-") as work:
            with open(os.path.join(work, "bench.TVR"), "wb") as f:
                f.write(text)
            os.chdir(work)
            times = [best_of(talvero, "bench", runs=15, options=options, cpu=cpu)
                     for cpu in (False, True) for options in ((), ("--codepage", "437"))]
            os.chdir("/")
        print("%-5s 1,000,000 display lines (%.0f MB), best of 15 without / with --codepage 437: "
              "wall %.3f / %.3f s, ratio %.2f; CPU %.3f / %.3f s, ratio %.2f" % (
                  kind, shown / 1e6, times[0], times[1], times[1] / times[0], times[2], times[3],
                  times[3] / times[2]))


if __name__ == "__main__":
    main()
