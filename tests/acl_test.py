#!/usr/bin/env python3
"""A rewritten value keeps the file's access list (POSIX ACL), so the users it lets write
still may.

Usage: acl_test.py TALVERO    (exit 77, skipped, unless run as root, where setfacl is missing,
or where the file system refuses access lists; it runs talvero as the users of owner_test.py)

- alice's folder (0755) holds her x.var (0664) with the entry u:bob:rw: alice rewrites it
  (replaced by a new file), and the entry is still there; then bob, whom only the entry lets
  write, rewrites it too (in place, as he cannot make a file in alice's folder);
- root rewrites that file (a new file given alice as its owner): the entry stays;
- alice writes x twice in one run, reading it back between: the second write takes the list
  from the file the first one put in place, and the entry stays.
"""
import os
import shutil
import subprocess
import sys
import tempfile

from owner_test import ALICE, BOB, folder, rewrite, why_not_other_users
from report import run_checks

ENTRY = "user:%d:rw-" % BOB


def with_entry(parent):
    """alice's folder with x.var carrying u:bob:rw; None where no access list can be set."""
    work = folder(parent, ALICE, ALICE, 0o755, ALICE, ALICE, 0o644)
    proc = subprocess.run(["setfacl", "-m", "u:%d:rw" % BOB, os.path.join(work, "x.var")],
                          capture_output=True)
    return work if proc.returncode == 0 else None


def entry_kept(work, label):
    proc = subprocess.run(["getfacl", "-cn", os.path.join(work, "x.var")], capture_output=True,
                          text=True)
    if ENTRY in proc.stdout.split():
        return []
    return ["%s: the access list lost %s: %r" % (label, ENTRY, proc.stdout)]


def owner_rewrites(talvero, parent):
    work = with_entry(parent)
    # The list's mask (rw) is what the group bits of the mode show.
    failures = rewrite(talvero, work, "alice", (ALICE, ALICE), ALICE, ALICE, 0o664)
    failures += entry_kept(work, "alice")
    return failures or rewrite(talvero, work, "bob after alice", (BOB, BOB), ALICE, ALICE, 0o664)


def root_rewrites(talvero, parent):
    work = with_entry(parent)
    return (rewrite(talvero, work, "root", None, ALICE, ALICE, 0o664) +
            entry_kept(work, "root"))


# Two writes of x with a read between: the second replaces the file the first put in place.
TWICE = (b"beginprogram\r\nvariable\r\nx\r\nfirst value\r\nendvariable\r\n"
         b"if\r\nvariable\r\nx\r\nequals\r\nvalue\r\nfirst value\r\n"
         b"variable\r\nx\r\nnew value\r\nendvariable\r\nendif\r\nendprogram\r\n")


def owner_rewrites_twice(talvero, parent):
    work = with_entry(parent)
    with open(os.path.join(work, "w.TVR"), "wb") as f:
        f.write(TWICE)
    return (rewrite(talvero, work, "alice twice", (ALICE, ALICE), ALICE, ALICE, 0o664) +
            entry_kept(work, "alice twice"))


def main():
    talvero = os.path.abspath(sys.argv[1])
    why = why_not_other_users(talvero)
    if why is None and not shutil.which("setfacl"):
        why = "setfacl is missing (Debian's acl)"
    if why:
        print("SKIP: " + why)
        return 77
    with tempfile.TemporaryDirectory(prefix="talvero-acl-") as parent:
        os.chmod(parent, 0o755)
        if with_entry(parent) is None:
            print("SKIP: the file system here refuses access lists")
            return 77
        return run_checks([owner_rewrites, root_rewrites, owner_rewrites_twice], talvero,
                          parent)


if __name__ == "__main__":
    sys.exit(main())
