#!/usr/bin/env python3
"""The debug adapter with Emacs and dap-mode as its client, in batch mode: a launch stops at a
breakpoint inside a loop, a step goes to the next command, the Variables scope lists the value
file the run wrote, and the run goes on to its end.

Usage: dap_emacs_test.py TALVERO    (exit 77, skipped, without Emacs or its dap-mode package)
"""
import sys

from emacs_batch import run_client

SCRIPT = ("beginprogram\n"  # 1
          "variable\n"      # 2
          "count\n"         # 3
          "7\n"             # 4
          "endvariable\n"   # 5
          "do\n"            # 6
          "2\n"             # 7
          "display\n"       # 8: the breakpoint
          "inside\n"        # 9
          "enddisplay\n"    # 10
          "doend\n"         # 11: the step's stop
          "endprogram\n")
WANT = ["stopped: 8", "stepped: 11", "variable: count.var 7", "exited: t"]


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    return run_client(sys.argv[1], "dap_emacs.el", "T.TVR", SCRIPT, WANT,
                      "dap-mode (Debian's elpa-dap-mode)")


if __name__ == "__main__":
    sys.exit(main())
