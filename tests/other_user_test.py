#!/usr/bin/env python3
"""The read-only rule for a user other than root: talvero run as nobody in a folder nobody owns
replaces a value file only where that user may write it; a file the owner made read-only stays,
even where its group or others may write it.

Usage: other_user_test.py TALVERO    (exit 77 when not run as root or nobody cannot run talvero)
"""
import os
import pwd
import shutil
import subprocess
import sys
import tempfile

from report import report

SCRIPT = b"beginprogram\nvariable\ntotal\nnew\nendvariable\nendprogram\n"
HEADER = b"T.A.L.V.E.R.O.  Script interpreter, POSIX edition\n\nInterpreting T.TVR...\n\n\n"
REFUSED = b'ERROR WRITING VARIABLE FILE "total.var"!\n'

# (what, total.var before as (owner, mode) or None, status, total.var after as
#  (content, owner, mode))
CASES = [
    ("own file, read-only", ("nobody", 0o444), 1, (b"old\r\n", "nobody", 0o444)),
    ("own file, only its group may write", ("nobody", 0o464), 1, (b"old\r\n", "nobody", 0o464)),
    ("own file, writable", ("nobody", 0o644), 0, (b"new\r\n", "nobody", 0o644)),
    ("own file, for the owner alone", ("nobody", 0o600), 0, (b"new\r\n", "nobody", 0o600)),
    # Written in place: nobody cannot give a new file root as its owner.
    ("root's file, anyone may write", ("root", 0o666), 0, (b"new\r\n", "root", 0o666)),
    ("root's file, only root may write", ("root", 0o644), 1, (b"old\r\n", "root", 0o644)),
    ("root's file, read-only", ("root", 0o444), 1, (b"old\r\n", "root", 0o444)),
    ("no file yet", None, 0, (b"new\r\n", "nobody", 0o644)),
]


def as_nobody(argv):
    return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] + argv


def run_case(talvero, nobody, before):
    with tempfile.TemporaryDirectory(prefix="talvero-user-") as work:
        os.chown(work, nobody.pw_uid, nobody.pw_gid)
        with open(os.path.join(work, "T.TVR"), "wb") as f:
            f.write(SCRIPT)
        path = os.path.join(work, "total.var")
        if before is not None:
            with open(path, "wb") as f:
                f.write(b"old\r\n")
            owner = pwd.getpwnam(before[0])
            os.chown(path, owner.pw_uid, owner.pw_gid)
            os.chmod(path, before[1])
        proc = subprocess.run(as_nobody([talvero, "T", "/keep"]), cwd=work,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                              preexec_fn=lambda: os.umask(0o022))
        after = None
        if os.path.exists(path):
            st = os.stat(path)
            with open(path, "rb") as f:
                after = (f.read(), pwd.getpwuid(st.st_uid).pw_name, st.st_mode & 0o7777)
        return proc, after, sorted(os.listdir(work))


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    talvero = os.path.abspath(sys.argv[1])
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        print("not root, or no setpriv: skipped")
        return 77
    with tempfile.TemporaryDirectory(prefix="talvero-user-bin-") as bin_dir:
        # A copy where nobody may reach it: the build may lie in a folder closed to others.
        os.chmod(bin_dir, 0o755)
        copy = shutil.copy(talvero, bin_dir)
        probe = subprocess.run(as_nobody([copy, "--version"]), capture_output=True)
        if probe.returncode != 0:
            print("nobody cannot run %s: skipped" % copy)
            return 77
        return run_cases(copy)


def run_cases(talvero):
    nobody = pwd.getpwnam("nobody")
    failures = []
    for what, before, status, after in CASES:
        proc, got, left = run_case(talvero, nobody, before)
        out = HEADER + (REFUSED if status else b"")
        ended = b"talvero: T.TVR:2: the run ended here (talvero --check T, --trace)\n"
        wanted = (status, out, ended if status else b"", after, ["T.TVR", "total.var"])
        if (proc.returncode, proc.stdout, proc.stderr, got, left) != wanted:
            failures.append("%s: got %r, wanted %r" % (
                what, (proc.returncode, proc.stdout, proc.stderr, got, left), wanted))
    return report(failures, len(CASES) - len(failures), len(CASES))


if __name__ == "__main__":
    sys.exit(main())
