#!/usr/bin/env python3
"""A program keeps ignored the signals that talvero was started with ignored, and gets the
default action for the others, as a shell's child does.

Usage: ignored_signals_test.py TALVERO

Each run starts #sigs, which copies the SigIgn mask of its own process into sigs.ret; the run
shows the return file with showreturns.
"""
import os
import signal
import subprocess
import sys
import tempfile

from report import run_checks

SCRIPT = b"beginprogram\n#sigs\n0\nshowreturns\nsigs\nendprogram\n"
PROGRAM = "#!/bin/sh\nexec grep '^SigIgn:' /proc/self/status > sigs.ret\n"
WATCHED = (signal.SIGHUP, signal.SIGINT, signal.SIGTERM)


def ignored_in_program(talvero, ignore):
    """The watched signals the program found ignored, when talvero starts with ignore ignored."""
    def start():
        for sig in WATCHED:
            signal.signal(sig, signal.SIG_IGN if sig in ignore else signal.SIG_DFL)
    with tempfile.TemporaryDirectory(prefix="talvero-signals-") as work:
        with open(os.path.join(work, "s.TVR"), "wb") as f:
            f.write(SCRIPT)
        with open(os.path.join(work, "#sigs"), "w") as f:
            f.write(PROGRAM)
        os.chmod(os.path.join(work, "#sigs"), 0o755)
        proc = subprocess.run([talvero, "--no-clear", "s"], cwd=work, preexec_fn=start,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        lines = [l for l in proc.stdout.decode("latin-1").splitlines() if l.startswith("SigIgn:")]
        if proc.returncode != 0 or len(lines) != 1:
            return "status %d, output %r" % (proc.returncode, proc.stdout[-200:])
        mask = int(lines[0].split()[1], 16)
        return {sig for sig in WATCHED if mask & (1 << (sig - 1))}


def check(ignore):
    def one(talvero):
        got = ignored_in_program(talvero, set(ignore))
        if got == set(ignore):
            return []
        return ["started with %s ignored, the program had %s ignored" % (
            sorted(s.name for s in ignore) or "none",
            got if isinstance(got, str) else sorted(s.name for s in got) or "none")]
    return one


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    if not os.path.exists("/proc/self/status"):
        print("SKIP: no /proc to read a process's signal mask from")
        return 77
    talvero = os.path.abspath(sys.argv[1])
    return run_checks([check(()), check(WATCHED), check((signal.SIGHUP,)),
                       check((signal.SIGINT, signal.SIGTERM))], talvero)


if __name__ == "__main__":
    sys.exit(main())
