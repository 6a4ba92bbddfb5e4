#!/usr/bin/env python3
"""Builds the Windows ZIP, checks what it holds, and runs examples/tour.TVR from its examples
folder with the talvero.exe beside it, under Wine, as a user who unpacked it would, and
talvero.exe --lsp, which starts the talvero-server.exe beside it.

Usage: package_test.py CPACK BUILD_DIR WINE
"""
import os
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from lsp_handshake import serves  # noqa: E402
from report import report  # noqa: E402

WANTED = ["talvero.exe", "talvero-server.exe", "README.md", "docs/language.md", "examples/tour.TVR",
          "examples/#greet.bat", "examples/#tally.bat"]
UNWANTED = ["examples/#greet", "examples/#tally"]


def main():
    cpack, build, wine = sys.argv[1:4]
    failures = []
    with tempfile.TemporaryDirectory(prefix="talvero-package-") as work:
        subprocess.run([cpack, "-G", "ZIP", "-B", work], cwd=build, check=True,
                       stdout=subprocess.DEVNULL, timeout=120)
        archives = [f for f in os.listdir(work) if f.endswith(".zip")]
        if len(archives) != 1:
            return report(["cpack made %s" % archives], 0, 1)
        with zipfile.ZipFile(os.path.join(work, archives[0])) as z:
            z.extractall(work)
            names = ["/".join(n.split("/")[1:]) for n in z.namelist()]
        for name in WANTED:
            if name not in names:
                failures.append("the ZIP lacks %s" % name)
        for name in UNWANTED:
            if name in names:
                failures.append("the ZIP holds the POSIX helper %s" % name)
        folder = os.path.join(work, archives[0][:-len(".zip")])
        examples = os.path.join(folder, "examples")
        before = sorted(os.listdir(examples))
        proc = subprocess.run([wine, os.path.join("..", "talvero.exe"), "tour"], cwd=examples,
                              input=b"Ada\n", capture_output=True, timeout=120)
        out = proc.stdout
        if proc.returncode != 0:
            failures.append("the tour ended with status %d" % proc.returncode)
        # The interpreter's lines end in LF, those of cmd's echo in CR LF.
        for wanted in (b"You typed:\nAda\n", b"  Hello, Ada Lovelace!\r\n",
                       b"Deleting any .VAR/.RET files...\n"):
            if wanted not in out:
                failures.append("the tour's output lacks %r" % wanted)
        if proc.stderr:
            failures.append("standard error: %r" % proc.stderr)
        if sorted(os.listdir(examples)) != before:
            failures.append("files left behind: %s" % sorted(os.listdir(examples)))
        check_help(wine, folder, failures)
        # --lsp reaches the server beside talvero.exe in the unpacked folder.
        failure = serves([wine, os.path.join(folder, "talvero.exe"), "--lsp"], examples)
        if failure:
            failures.append("--lsp of the ZIP: " + failure)
    return report(failures, 0 if failures else 1, 1)


def check_help(wine, folder, failures):
    """--help names the documents of the unpacked folder, not a manual page; /? and -? are
    --help as Windows users type it."""
    shown = {}
    for option in ("--help", "/?", "-?"):
        proc = subprocess.run([wine, os.path.join(folder, "talvero.exe"), option], cwd=folder,
                              capture_output=True, timeout=120)
        shown[option] = (proc.returncode, proc.stdout, proc.stderr)
    status, out, err = shown["--help"]
    tail = out.decode("utf-8", "replace").split("\n")[-4:]
    if status != 0 or err or b"man talvero" in out or len(tail) != 4 or \
            tail[0] != "More: the documents beside talvero.exe:" or \
            not tail[1].startswith("  ") or not tail[1].endswith("\\README.md") or \
            not tail[2].startswith("  ") or not tail[2].endswith("\\docs\\language.md") or \
            tail[3] != "":
        failures.append("--help in the unpacked folder: %r" % ((status, tail, err),))
    for option in ("/?", "-?"):
        if shown[option] != shown["--help"]:
            failures.append("%s is not --help: %r" % (option, shown[option][1][:80]))


if __name__ == "__main__":
    sys.exit(main())
