#!/usr/bin/env python3
"""The language server with Emacs and eglot as its client, in batch mode: the server connects,
its finding shows as a flymake diagnostic, a jump from a goto's target lands on the label, a
rename of the label changes the goto's target too, and the finding's quick fix mends its line.

Usage: lsp_emacs_test.py TALVERO    (exit 77, skipped, without Emacs or its eglot package)
"""
import sys

from emacs_batch import run_client

SCRIPT = ("beginprogram\n"  # 1
          "dispaly\n"       # 2
          "goto\n"          # 3
          "end:\n"          # 4: the target a jump starts from
          "display\n"       # 5
          "x\n"             # 6
          "enddisplay\n"    # 7
          "end:\n"          # 8: the label
          "endprogram\n")
WANT = ["server: t",
        'diag: 2 talvero [TVR207]: "dispaly" does nothing: did you mean display?',
        "definition: line 8",
        "renamed: 4 finish:",
        "renamed: 8 finish:",
        "action: Change to display",
        "fixed: display"]


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    return run_client(sys.argv[1], "lsp_emacs.el", "MENU.TVR", SCRIPT, WANT,
                      "eglot (Debian's elpa-eglot)")


if __name__ == "__main__":
    sys.exit(main())
