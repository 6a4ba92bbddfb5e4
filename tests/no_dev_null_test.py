#!/usr/bin/env python3
"""Closed standard descriptors on a machine where /dev/null cannot be opened.

Usage: no_dev_null_test.py TALVERO    (exit 77, skipped, where no mount namespace can be had:
it needs root or user namespaces, and unshare)

Each run is made in a mount namespace of its own with an empty tmpfs over /dev, so /dev/null is
not there, and the run's descriptors are closed by the shell before talvero starts:

- standard input closed: the script must not take its place, so userinput stores an empty line
  and the script runs on unmoved (it is larger than the reader's buffer);
- standard output closed: what stands in for it fails every write (EBADF), so the run ends with
  status 1 and the write error on standard error instead of a silent loss;
- standard error closed: the run is as with it open;
- standard input closed and only one descriptor to spare (RLIMIT_NOFILE 3): nothing can take
  its place, and talvero refuses to run with status 2 and a message (not in a sanitizer build,
  whose runtime cannot start so).
"""
import os
import subprocess
import sys
import tempfile

from hostile_test import big_script, contents
from report import report
from sanitized import sanitized

NO_DEV = 'mount -t tmpfs none /dev && %s exec "$0" big /keep %s'
ANY = "any"  # a value the case does not decide


def in_namespace(shell, talvero, work, nofile=None):
    # The shell closes first and limits after, since its redirections need spare descriptors.
    limit = "exec %s && ulimit -n %d &&" % (shell, nofile) if nofile is not None else ""
    shell = "" if nofile is not None else shell
    return subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c",
                           NO_DEV % (limit, shell), talvero], cwd=work,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=30)


def namespaces_work():
    try:
        probe = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c",
                                "mount -t tmpfs none /dev && ! test -e /dev/null"],
                               capture_output=True, timeout=30)
    except OSError:
        return False
    return probe.returncode == 0


def values(work):
    found = {}
    for name in ("typed.var", "after.var"):
        path = os.path.join(work, name)
        found[name] = contents(path) if os.path.exists(path) else None
    return found


def check(talvero, label, shell, status, stderr, expected, nofile=None):
    with tempfile.TemporaryDirectory(prefix="talvero-nodev-") as work:
        with open(os.path.join(work, "big.TVR"), "wb") as f:
            f.write(big_script())
        proc = in_namespace(shell, talvero, work, nofile)
        failures = []
        if proc.returncode != status:
            failures.append("%s: exit status %d, expected %d" % (label, proc.returncode, status))
        if proc.stderr != stderr:
            failures.append("%s: standard error %r, expected %r" % (label, proc.stderr, stderr))
        got = values(work)
        got.update({name: ANY for name, value in expected.items() if value == ANY})
        if got != expected:
            failures.append("%s: values %r, expected %r" % (label, got, expected))
        return failures


def main():
    talvero = os.path.abspath(sys.argv[1])
    if not namespaces_work():
        print("SKIP: no mount namespace with an empty /dev can be made here")
        return 77
    whole = {"typed.var": b"\r\n", "after.var": b"ok\r\n"}
    checks = [
        ("closed 0", "<&-", 0, b"", whole, None),
        ("closed 1", ">&-", 1, b"talvero: error writing standard output: Bad file descriptor\n",
         {"typed.var": ANY, "after.var": None}, None),
        ("closed 2", "2>&-", 0, b"", whole, None),
        ("closed 0-2", "<&- >&- 2>&-", 1, b"", {"typed.var": ANY, "after.var": None}, None),
        ("closed 0, no descriptor to spare", "<&-", 2,
         b"talvero: a standard descriptor is closed and nothing can take its place\n",
         {"typed.var": None, "after.var": None}, 3),
    ]
    if sanitized(talvero):
        # The sanitizers' runtime does not start with no /dev and no descriptor to spare.
        print("SKIP the last case: a sanitizer build")
        checks.pop()
    failures = []
    passed = 0
    for label, shell, status, stderr, expected, nofile in checks:
        found = check(talvero, label, shell, status, stderr, expected, nofile)
        failures += found
        passed += not found
    return report(failures, passed, len(checks))


if __name__ == "__main__":
    sys.exit(main())
