#!/usr/bin/env python3
"""A rewritten value keeps its owner and group, as far as the writer may give them.

Usage: owner_test.py TALVERO    (exit 77, skipped, unless run as root: it runs talvero as other
users, alice (uid 61001) and bob (uid 61002), both in the group staff (gid 61500); skipped too
where those users cannot reach the binary)

- root rewrites alice's value: it stays alice's, in alice's group;
- a group folder (root:staff 0775): alice rewrites her x.var (alice:staff 0664), which stays
  in staff, and then bob, of staff, may rewrite it too (written in place, since bob cannot
  make a file of alice's);
- a sticky folder (1777): bob may write alice's x.var (0666) but not replace it: it is written
  in place and stays alice's;
- a folder alice may not write (alice's, 0555): her writable x.var is written in place;
- a folder of alice's own: her x.var is replaced by a new file;
- root in a user namespace where alice is unmapped: the new file cannot be given her, and the
  value is written in place, leaving no temporary file and no descriptor open.

Where a value must be written in place, a file of two names is not written: x.var linked to a
file outside its folder, in the sticky folder (bob) and in alice's 0555 folder, ends the run
with `ERROR WRITING VARIABLE FILE "x.var"!` and the outside file keeps its bytes.

A deletion at the end of the run that the folder refuses (bob, in a sticky folder, of
alice's old.var) is said on standard error, naming the file and why; the status stays 0.
"""
import os
import shutil
import subprocess
import sys
import tempfile

from report import run_checks

ALICE, BOB, STAFF = 61001, 61002, 61500
SCRIPT = b"beginprogram\r\nvariable\r\nx\r\nnew value\r\nendvariable\r\nendprogram\r\n"


def as_user(uid, gid):
    def become():
        os.setgroups([STAFF])
        os.setgid(gid)
        os.setuid(uid)
    return become


def folder(parent, owner, group, mode, value_owner, value_group, value_mode):
    """A folder holding w.TVR and x.var ("old value") with the owners and modes given."""
    work = tempfile.mkdtemp(dir=parent)
    with open(os.path.join(work, "w.TVR"), "wb") as f:
        f.write(SCRIPT)
    os.chmod(os.path.join(work, "w.TVR"), 0o644)
    value = os.path.join(work, "x.var")
    with open(value, "wb") as f:
        f.write(b"old value\r\n")
    os.chown(value, value_owner, value_group)
    os.chmod(value, value_mode)
    os.chown(work, owner, group)
    os.chmod(work, mode)
    return work


def rewrite(talvero, work, label, user, owner, group, mode):
    """Runs w.TVR in work as user (None: root); failures unless x.var is as expected."""
    become = as_user(*user) if user else None
    proc = subprocess.run([talvero, "w", "/keep"], cwd=work, capture_output=True,
                          stdin=subprocess.DEVNULL, preexec_fn=become, timeout=60)
    failures = []
    if proc.returncode != 0:
        failures.append("%s: exit status %d, %r" % (label, proc.returncode, proc.stdout[-60:]))
    value = os.path.join(work, "x.var")
    st = os.stat(value)
    if (st.st_uid, st.st_gid, st.st_mode & 0o7777) != (owner, group, mode):
        failures.append("%s: x.var is %d:%d %o, expected %d:%d %o" % (
            label, st.st_uid, st.st_gid, st.st_mode & 0o7777, owner, group, mode))
    with open(value, "rb") as f:
        if f.read() != b"new value\r\n":
            failures.append("%s: x.var does not hold the new value" % label)
    if [n for n in os.listdir(work) if n.startswith(".")]:
        failures.append("%s: a temporary file is left" % label)
    return failures


def root_keeps_owner(talvero, parent):
    work = folder(parent, 0, 0, 0o755, ALICE, ALICE, 0o644)
    return rewrite(talvero, work, "root", None, ALICE, ALICE, 0o644)


def group_folder(talvero, parent):
    work = folder(parent, 0, STAFF, 0o775, ALICE, STAFF, 0o664)
    failures = rewrite(talvero, work, "group folder, alice", (ALICE, ALICE), ALICE, STAFF, 0o664)
    return failures or rewrite(talvero, work, "group folder, bob", (BOB, BOB), ALICE, STAFF, 0o664)


def sticky_folder(talvero, parent):
    work = folder(parent, 0, 0, 0o1777, ALICE, ALICE, 0o666)
    return rewrite(talvero, work, "sticky folder, bob", (BOB, BOB), ALICE, ALICE, 0o666)


def unwritable_folder(talvero, parent):
    work = folder(parent, ALICE, ALICE, 0o555, ALICE, ALICE, 0o644)
    return rewrite(talvero, work, "unwritable folder, alice", (ALICE, ALICE), ALICE, ALICE,
                   0o644)


def own_file_replaced(talvero, parent):
    """A user's own value in a folder of her own is replaced by a new file, not written over."""
    work = folder(parent, ALICE, ALICE, 0o755, ALICE, ALICE, 0o644)
    before = os.stat(os.path.join(work, "x.var")).st_ino
    failures = rewrite(talvero, work, "own folder, alice", (ALICE, ALICE), ALICE, ALICE, 0o644)
    if not failures and os.stat(os.path.join(work, "x.var")).st_ino == before:
        failures.append("own folder, alice: x.var was written in place, not replaced")
    return failures


# After the write, a program lists what talvero (its parent) holds open.
HELD = b"#held\r\n0\r\n"
HELD_PROGRAM = "#!/bin/sh\nls -l /proc/$PPID/fd/ > held.ret\n"


def owner_not_given(talvero, parent):
    """In a user namespace where alice is no one (root there maps to root alone), root's new
    file cannot be given her as its owner: the failed change of owner leaves neither the
    temporary file nor a descriptor of it, and the value is written in place."""
    if shutil.which("unshare") is None:
        return []
    work = folder(parent, 0, 0, 0o755, ALICE, ALICE, 0o666)
    with open(os.path.join(work, "w.TVR"), "wb") as f:
        f.write(SCRIPT.replace(b"endprogram", HELD + b"endprogram"))
    program = os.path.join(work, "#held")
    with open(program, "w") as f:
        f.write(HELD_PROGRAM)
    os.chmod(program, 0o755)
    proc = subprocess.run(["unshare", "--user", "--map-root-user", talvero, "w", "/keep"],
                          cwd=work, capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
    if proc.returncode != 0 and b"unshare" in proc.stderr:
        return []  # no user namespaces here
    failures = []
    st = os.stat(os.path.join(work, "x.var"))
    with open(os.path.join(work, "x.var"), "rb") as f:
        value = f.read()
    if proc.returncode != 0 or value != b"new value\r\n" or st.st_uid != ALICE:
        failures.append("owner not given: status %d, x.var %r, owner %d" % (
            proc.returncode, value, st.st_uid))
    if [n for n in os.listdir(work) if n.startswith(".")]:
        failures.append("owner not given: a temporary file is left")
    with open(os.path.join(work, "held.ret"), "rb") as f:
        held = [l for l in f.read().decode("latin-1").splitlines()
                if work in l and not l.endswith("/w.TVR")]
    if held:
        failures.append("owner not given: talvero still holds %r" % held)
    return failures


def linked(talvero, parent, label, owner, mode, user):
    """x.var of folder() linked to outside.txt of parent: the run as user must refuse it."""
    work = folder(parent, owner, owner, mode, ALICE, ALICE, 0o666)
    outside = os.path.join(parent, "outside-%s.txt" % os.path.basename(work))
    os.link(os.path.join(work, "x.var"), outside)
    proc = subprocess.run([talvero, "w", "/keep"], cwd=work, capture_output=True,
                          stdin=subprocess.DEVNULL, preexec_fn=as_user(*user), timeout=60)
    failures = []
    refused = proc.stdout.endswith(b'\nERROR WRITING VARIABLE FILE "x.var"!\n')
    if proc.returncode != 1 or not refused:
        failures.append("%s: status %d, %r" % (label, proc.returncode, proc.stdout[-60:]))
    with open(outside, "rb") as f:
        if f.read() != b"old value\r\n":
            failures.append("%s: the file outside the folder was written" % label)
    return failures


def linked_in_sticky_folder(talvero, parent):
    return linked(talvero, parent, "linked, sticky folder, bob", 0, 0o1777, (BOB, BOB))


def linked_in_unwritable_folder(talvero, parent):
    return linked(talvero, parent, "linked, unwritable folder, alice", ALICE, 0o555,
                  (ALICE, ALICE))


def deletion_refused(talvero, parent):
    work = folder(parent, 0, 0, 0o1777, ALICE, ALICE, 0o644)
    os.rename(os.path.join(work, "x.var"), os.path.join(work, "old.var"))
    proc = subprocess.run([talvero, "w"], cwd=work, capture_output=True,
                          stdin=subprocess.DEVNULL, preexec_fn=as_user(BOB, BOB), timeout=60)
    want = b"talvero: cannot delete old.var: Operation not permitted\n"
    failures = []
    if proc.returncode != 0 or proc.stderr != want:
        failures.append("refused deletion: status %d, %r" % (proc.returncode, proc.stderr))
    if sorted(os.listdir(work)) != ["old.var", "w.TVR"]:
        failures.append("refused deletion: the folder holds %r" % sorted(os.listdir(work)))
    return failures


def why_not_other_users(talvero):
    """Why talvero cannot be run as the other users here, or None when it can."""
    if os.geteuid() != 0:
        return "needs root, to run talvero as other users"
    try:
        subprocess.run([talvero, "--version"], capture_output=True,
                       preexec_fn=as_user(ALICE, ALICE), timeout=60, check=True)
    except (OSError, subprocess.CalledProcessError):
        return "another user cannot run %s (a folder on its path is closed to others)" % talvero
    return None


def main():
    talvero = os.path.abspath(sys.argv[1])
    why = why_not_other_users(talvero)
    if why:
        print("SKIP: " + why)
        return 77
    with tempfile.TemporaryDirectory(prefix="talvero-owner-") as parent:
        os.chmod(parent, 0o755)
        return run_checks([root_keeps_owner, group_folder, sticky_folder, unwritable_folder,
                           own_file_replaced, owner_not_given, linked_in_sticky_folder,
                           linked_in_unwritable_folder, deletion_refused], talvero, parent)


if __name__ == "__main__":
    sys.exit(main())
