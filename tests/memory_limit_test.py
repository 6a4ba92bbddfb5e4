#!/usr/bin/env python3
"""Runs under memory limits: the directory listing gives way to scans, and no run aborts.

Usage: memory_limit_test.py TALVERO    (exit 77, skipped, where talvero cannot start under a
memory limit at all: the sanitizer build, whose runtime maps far more than any limit here)

A folder of 20,000 files and a script that shows a line and then writes 20 values, run with
RLIMIT_DATA from 256 KiB to 4 MiB in steps of 128 KiB and RLIMIT_AS from 2 MiB to 12 MiB in
steps of 256 KiB. Each run must end in one of three ways: as without a limit (status 0, the
whole output, every value); with "talvero: out of memory" on standard error, status 1, the
output shown so far and nothing after the message, each value whole or absent; or, at the
lowest limits, without starting at all (the loader cannot map the C library or its thread
data, status 127, or the loader itself is ended by a signal, which --version under the same
limit shows too). No run that starts may be ended by a signal, and no temporary file may be left. Before
the mend every limit that let the run start but left no room for the listing aborted it
(std::bad_alloc, SIGABRT).
"""
import os
import resource
import subprocess
import sys
import tempfile

from report import report
from sanitized import sanitized

FILES = 20000
VALUES = 20


def script():
    lines = ["beginprogram", "display", "first", "enddisplay"]
    for i in range(VALUES):
        lines += ["variable", "v%02d" % i, "value %d" % i, "endvariable"]
    lines += ["display", "done", "enddisplay", "endprogram"]
    return ("\r\n".join(lines) + "\r\n").encode()


def run(talvero, work, kind, limit):
    def limits():
        if kind is not None:
            resource.setrlimit(kind, (limit, limit))

    return subprocess.run([talvero, "m", "/keep"], cwd=work, capture_output=True,
                          stdin=subprocess.DEVNULL, preexec_fn=limits, timeout=120)


def starts(talvero, work, kind, limit):
    """Whether talvero gets as far as its own code under the limit: --version, which writes
    one short text and touches no file, shows its first line."""
    def limits():
        resource.setrlimit(kind, (limit, limit))

    proc = subprocess.run([talvero, "--version"], cwd=work, capture_output=True,
                          stdin=subprocess.DEVNULL, preexec_fn=limits, timeout=120)
    return proc.stdout.startswith(b"talvero ")


def clean(work):
    for name in os.listdir(work):
        if name.endswith(".var") or name.startswith("."):
            os.unlink(os.path.join(work, name))


def check(work, label, proc, whole):
    failures = []
    temps = [n for n in os.listdir(work) if n.startswith(".")]
    if temps:
        failures.append("%s: left %s" % (label, temps[:3]))
    for i in range(VALUES):
        path = os.path.join(work, "v%02d.var" % i)
        if os.path.exists(path):
            with open(path, "rb") as f:
                if f.read() != b"value %d\r\n" % i:
                    failures.append("%s: v%02d.var torn" % (label, i))
        elif proc.returncode == 0:
            failures.append("%s: v%02d.var missing" % (label, i))
    if proc.returncode == 0:
        if proc.stdout != whole or proc.stderr:
            failures.append("%s: status 0 with other output" % label)
    elif proc.returncode == 1:
        if proc.stderr != b"talvero: out of memory\n" or not whole.startswith(proc.stdout):
            failures.append("%s: status 1 with %r on standard error" % (label, proc.stderr))
    elif proc.returncode != 127 or proc.stdout or proc.stderr.startswith(b"talvero"):
        failures.append("%s: exit status %d, %r" % (label, proc.returncode, proc.stderr[-100:]))
    return failures


def main():
    talvero = os.path.abspath(sys.argv[1])
    base = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    with tempfile.TemporaryDirectory(prefix="talvero-memory-", dir=base) as work:
        with open(os.path.join(work, "m.TVR"), "wb") as f:
            f.write(script())
        if sanitized(talvero):
            print("SKIP: a sanitizer build cannot run under a memory limit")
            return 77
        for i in range(FILES):
            open(os.path.join(work, "file%05d.txt" % i), "wb").close()
        whole = run(talvero, work, None, 0).stdout
        clean(work)
        failures = []
        runs = 0
        for kind, name, low, high, step in (
                (resource.RLIMIT_DATA, "RLIMIT_DATA", 256, 4096, 128),
                (resource.RLIMIT_AS, "RLIMIT_AS", 2048, 12288, 256)):
            for kib in range(low, high + 1, step):
                proc = run(talvero, work, kind, kib << 10)
                if proc.returncode < 0 and not starts(talvero, work, kind, kib << 10):
                    proc = subprocess.CompletedProcess(proc.args, 127, b"", b"")  # never started
                failures += check(work, "%s %d KiB" % (name, kib), proc, whole)
                clean(work)
                runs += 1
    return report(failures, runs - len({f.split(":")[0] for f in failures}), runs)


if __name__ == "__main__":
    sys.exit(main())
