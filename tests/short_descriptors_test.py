#!/usr/bin/env python3
"""talvero with few file descriptors (RLIMIT_NOFILE 4 to 6): --check gives its true verdict or
none, and --trace changes nothing of the run.

Usage: short_descriptors_test.py TALVERO

- --check reads the script through one descriptor: under a limit of 5 a correct script with a
  goto, an if and a program found by letter case has no finding; a check that cannot have
  what it needs (a folder to look for a program in, under 4) says so and ends with status 2,
  never with a finding.
- --trace reads through the run's own descriptor: under each limit the traced run gives the
  same standard output, status and files as the run without --trace, and the whole trace.

Exits 77 (skipped) for a sanitizer build, whose runtime needs descriptors of its own (UBSan's
check of a virtual call probes memory through a pipe, and reports a false error without one),
and where talvero cannot start under the lowest limit.
"""
import os
import resource
import subprocess
import sys
import tempfile

from report import report

CHECKED = ("beginprogram\ngoto\nthere:\ndisplay\nskipped\nenddisplay\nthere:\nif\nvalue\n1\n"
           "is less than\nvalue\n2\ndisplay\nless\nenddisplay\nendif\n#Prog\n0\nendprogram\n")
NO_PROGRAM = ('talvero: cannot check T.TVR: no descriptor or memory left to look for program '
              'file "#prog"\n')

# (limit, expected standard output, standard error, status) of "talvero --check T"
CHECKS = [
    (5, "0 errors, 0 warnings\n", "", 0),
    (4, "", NO_PROGRAM, 2),
]

TRACED = "beginprogram\nvariable\nv\n1\nendvariable\ndisplay\nhi\nenddisplay\nendprogram\n"
SHOWN = "beginprogram\ndisplay\nhi\nenddisplay\nendprogram\n"
WRITE_FAILS = 'T.TVR:2: variable\nT.TVR:2: error: ERROR WRITING VARIABLE FILE "v.var"!\n'

# (limit, script, expected trace, status): a value write needs a descriptor beside the script's.
TRACES = [
    (6, TRACED, "T.TVR:2: variable\nT.TVR:6: display\nT.TVR:9: endprogram\n", 0),
    (5, TRACED, "T.TVR:2: variable\nT.TVR:6: display\nT.TVR:9: endprogram\n", 0),
    (4, TRACED, WRITE_FAILS, 1),
    (4, SHOWN, "T.TVR:2: display\nT.TVR:5: endprogram\n", 0),
]


def run(talvero, work, args, limit):
    def limits():
        resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))

    return subprocess.run([talvero] + args, cwd=work, stdin=subprocess.DEVNULL,
                          capture_output=True, preexec_fn=limits, timeout=60)


def files_of(work):
    found = {}
    for name in sorted(os.listdir(work)):
        with open(os.path.join(work, name), "rb") as f:
            found[name] = f.read()
    return found


def set_up(work, script):
    with open(os.path.join(work, "T.TVR"), "w") as f:
        f.write(script)
    with open(os.path.join(work, "#Prog"), "w") as f:
        f.write("#!/bin/sh\n")
    os.chmod(os.path.join(work, "#Prog"), 0o755)


def check_cases(talvero, failures):
    for limit, out, err, status in CHECKS:
        with tempfile.TemporaryDirectory(prefix="talvero-fds-") as work:
            set_up(work, CHECKED)
            proc = run(talvero, work, ["--check", "T"], limit)
        got = (proc.stdout.decode(), proc.stderr.decode(), proc.returncode)
        if got != (out, err, status):
            failures.append("--check under %d: %r, expected %r" % (limit, got, (out, err, status)))


def trace_cases(talvero, failures):
    for limit, script, trace, status in TRACES:
        results = []
        for traced in (False, True):
            with tempfile.TemporaryDirectory(prefix="talvero-fds-") as work:
                set_up(work, script)
                args = ["--no-clear"] + (["--trace"] if traced else []) + ["T", "/keep"]
                proc = run(talvero, work, args, limit)
                results.append((proc.stdout, proc.returncode, files_of(work), proc.stderr))
        plain, traced = results
        if traced[:3] != plain[:3]:
            failures.append("--trace under %d changes the run: %r, without it %r" % (
                limit, traced[:2], plain[:2]))
        if traced[1] != status or traced[3].decode() != trace:
            failures.append("--trace under %d: status %d, trace %r, expected %d, %r" % (
                limit, traced[1], traced[3].decode(), status, trace))


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    talvero = os.path.abspath(sys.argv[1])
    with open(talvero, "rb") as f:
        if b"__ubsan_handle" in f.read():
            print("skipped: a sanitizer build, whose runtime needs descriptors of its own")
            return 77
    with tempfile.TemporaryDirectory(prefix="talvero-fds-") as work:
        if run(talvero, work, ["--version"], 4).returncode != 0:
            print("skipped: talvero cannot start with 4 descriptors here")
            return 77
    failures = []
    check_cases(talvero, failures)
    trace_cases(talvero, failures)
    total = len(CHECKS) + 2 * len(TRACES)
    return report(failures, total - len(failures), total)


if __name__ == "__main__":
    sys.exit(main())
