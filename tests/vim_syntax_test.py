#!/usr/bin/env python3
"""Loads the Vim syntax file of misc/vim into Vim in batch mode and checks the highlight group
of each line of small scripts: beginprogram on the first line (the usual case), after free
text, after a #! line, indented and in mixed case.

Usage: vim_syntax_test.py VIMFILES
"""
import os
import shutil
import subprocess
import sys
import tempfile

from report import report

VIM_SCRIPT = """set rtp^=%s
filetype on
syntax enable
edit %s
let out = []
for l in range(1, line('$'))
  call add(out, synIDattr(synID(l, max([1, indent(l) + 1]), 1), 'name') . ' ' . getline(l))
endfor
call writefile(out, '%s')
qall!
"""

BODY = ["tvrKeyword display", "tvrDisplay hello", "tvrKeyword enddisplay", "tvrEnd endprogram"]

# (what is tested, the script's lines, the groups and lines Vim shows)
CASES = [
    ("beginprogram on the first line", ["beginprogram", "display", "hello", "enddisplay",
                                        "endprogram"], ["tvrBegin beginprogram"] + BODY),
    ("beginprogram after free text", ["A script.", "beginprogram", "display", "hello",
                                      "enddisplay", "endprogram"],
     ["tvrPreamble A script.", "tvrBegin beginprogram"] + BODY),
    ("beginprogram after a #! line", ["#!/usr/bin/env talvero", "beginprogram", "display",
                                      "hello", "enddisplay", "endprogram"],
     ["tvrShebang #!/usr/bin/env talvero", "tvrBegin beginprogram"] + BODY),
    ("an indented BeginProgram on the first line", ["  BeginProgram", "display", "hello",
                                                    "enddisplay", "endprogram"],
     ["tvrBegin   BeginProgram"] + BODY),
    ("free text that only begins with beginprogram", ["beginprogram now", "beginprogram",
                                                      "endprogram"],
     ["tvrPreamble beginprogram now", "tvrBegin beginprogram", "tvrEnd endprogram"]),
]


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    vimfiles = os.path.abspath(sys.argv[1])
    if shutil.which("vim") is None:
        print("no vim: the syntax file is not loaded")
        return 77
    failures = []
    with tempfile.TemporaryDirectory(prefix="talvero-vim-") as work:
        for label, lines, wanted in CASES:
            script = os.path.join(work, "t.TVR")
            with open(script, "w") as f:
                f.write("\n".join(lines) + "\n")
            out = os.path.join(work, "vim.out")
            if os.path.exists(out):
                os.remove(out)
            with open(os.path.join(work, "check.vim"), "w") as f:
                f.write(VIM_SCRIPT % (vimfiles, script, out))
            subprocess.run(["vim", "-Nu", "NONE", "-i", "NONE", "-es", "-S",
                            os.path.join(work, "check.vim")], stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=60)
            try:
                with open(out) as f:
                    got = f.read().rstrip("\n").split("\n")
            except OSError:
                got = None
            if got != wanted:
                failures.append("%s: Vim shows %s, wanted %s" % (label, got, wanted))
    return report(failures, len(CASES) - len(failures), len(CASES))


if __name__ == "__main__":
    sys.exit(main())
