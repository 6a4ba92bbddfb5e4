#!/usr/bin/env python3
"""The language server with Emacs and eglot as its client, in batch mode: the server connects,
its finding shows as a flymake diagnostic, and a jump from a goto's target lands on the label.

Usage: lsp_emacs_test.py TALVERO    (exit 77, skipped, without Emacs or its eglot package)
"""
import os
import shutil
import subprocess
import sys
import tempfile

from report import report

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
        "definition: line 8"]


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    talvero = os.path.abspath(sys.argv[1])
    if shutil.which("emacs") is None or not os.path.isdir("/usr/share/emacs/site-lisp/elpa"):
        print("SKIP: no Emacs with Debian's elpa packages")
        return 77
    client = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsp_emacs.el")
    with tempfile.TemporaryDirectory(prefix="talvero-emacs-") as work:
        with open(os.path.join(work, "MENU.TVR"), "w") as f:
            f.write(SCRIPT)
        proc = subprocess.run(["emacs", "-Q", "--batch", "-l", client], cwd=work,
                              env=dict(os.environ, TALVERO=talvero, HOME=work),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        lines = proc.stdout.decode("utf-8", "replace").splitlines()
        if "Cannot open load file" in proc.stderr.decode("utf-8", "replace"):
            print("SKIP: eglot is not installed (Debian's elpa-eglot)")
            return 77
    failures = []
    if lines != WANT or proc.returncode != 0:
        failures.append("status %d\n--- expected\n%s\n--- got\n%s\n--- stderr\n%s" % (
            proc.returncode, "\n".join(WANT), "\n".join(lines),
            proc.stderr.decode("utf-8", "replace")[-2000:]))
    return report(failures, 0 if failures else 1, 1)


if __name__ == "__main__":
    sys.exit(main())
