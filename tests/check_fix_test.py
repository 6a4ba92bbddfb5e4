#!/usr/bin/env python3
"""talvero --check --fix: the sure fixes made in the script's file, and nothing else.

Usage: check_fix_test.py TALVERO

A round trip: a script with a sure fix of each kind, lines ending in CR LF and in LF, is
fixed; afterwards the check finds no sure fix left, the fixed lines are as the fixes say and
every other byte is as it was, and the fix that would change how the run ends (its missing
endprogram) is not made. The file keeps its mode and access list; a file that needs no fix is
not written; a file that could only be written in place through one of two names is refused.
"""
import json
import os
import pwd
import shutil
import subprocess
import sys
import tempfile

from report import in_folder as in_own_folder, run_checks

failures = []
# Under Wine the file's POSIX mode, access list and users are not Windows's to keep.
POSIX = os.environ.get("TALVERO_TEST_SYSTEM") != "windows"
# The name as found on disk; Windows's names are as typed, letter case being no matter there.
SHOWN = "FIXME.TVR" if POSIX else "fixme.TVR"


def expect(what, got, want):
    if got != want:
        failures.append("%s:\n  got  %r\n  want %r" % (what, got, want))


# (line as written, line after --fix); None keeps the line.
LINES = [
    (b"beginprogram\r\n", None),
    (b"  dispaly\r\n", b"  display\r\n"),                      # TVR207
    (b"hello\r\n", None),
    (b"  EndDisplay  \r\n", b"  enddisplay  \r\n"),            # TVR201
    (b"variable\n", None),
    (b"answer\n", None),
    (b"no\n", None),
    (b"endvariable\n", None),
    (b"if\r\n", None),
    (b"variable\r\n", None),
    (b"answer\r\n", None),
    (b"equals\r\n", None),
    (b"value\r\n", None),
    (b"\tYes\r\n", b"\tyes\r\n"),                              # TVR216
    (b"endif\r\n", None),
    (b"goto\n", None),
    (b" Main\n", b" main:\n"),                                  # TVR114
    (b"main:\n", None),
    (b"  goto end:\r\n", b"  goto\r\n  end:\r\n"),             # TVR208
    (b"display\n", None),
    (b"caf\xc3\xa9\n", None),
    (b"enddisplay\n", None),
    (b"end:\n", None),
    (b"display\n", None),
    (b"the end\n", None),
    (b"enddisplay", None),                                      # no endprogram: never added
]


def check_json(talvero, cwd, name):
    proc = subprocess.run([talvero, "--check", "--format", "json", name], cwd=cwd,
                          capture_output=True)
    return json.loads(proc.stdout)["files"][0]["findings"]


def sure_left(findings):
    return [(f["line"], f["code"]) for f in findings
            if any(fix["sure"] for fix in f.get("fixes", []))]


def round_trip(talvero, work):
    before = b"".join(line for line, _ in LINES)
    after = b"".join(line if fixed is None else fixed for line, fixed in LINES)
    path = os.path.join(work, "FIXME.TVR")
    with open(path, "wb") as f:
        f.write(before)
    os.chmod(path, 0o640)
    found = check_json(talvero, work, "fixme")
    expect("sure fixes before", sure_left(found),
           [(2, "TVR207"), (14, "TVR216"), (16, "TVR114")])
    proc = subprocess.run([talvero, "--check", "--fix", "fixme"], cwd=work, capture_output=True)
    expect("status", proc.returncode, 0)
    expect("what it says", proc.stdout.decode().splitlines(), [
        SHOWN + ":2: fixed: Change to display",
        SHOWN + ":14: fixed: Write yes in lower case",
        SHOWN + ":17: fixed: Change to main:",
        # The second round: what the first one's fixes brought to light.
        SHOWN + ":4: fixed: Change to enddisplay",
        SHOWN + ":19: fixed: Put the target end: on a line of its own",
        SHOWN + ": 5 fixes made",
    ])
    with open(path, "rb") as f:
        expect("the file after", f.read(), after)
    if POSIX:
        expect("mode kept", oct(os.stat(path).st_mode & 0o777), oct(0o640))
    found = check_json(talvero, work, "fixme")
    expect("no sure fix left", sure_left(found), [])
    expect("the run's end left as it is", [f["code"] for f in found if f["code"] == "TVR102"],
           ["TVR102"])
    stat = os.stat(path)
    proc = subprocess.run([talvero, "--check", "--fix", "fixme"], cwd=work, capture_output=True)
    expect("nothing more", (proc.returncode, proc.stdout),
           (0, (SHOWN + ": no sure fix to make\n").encode()))
    expect("not written again", (os.stat(path).st_ino, os.stat(path).st_mtime_ns),
           (stat.st_ino, stat.st_mtime_ns))


def refusals(talvero, work):
    with open(os.path.join(work, "R.TVR"), "wb") as f:
        f.write(b"beginprogram\ndispaly\nendprogram\n")
    for what, args in (("--fix without --check", ["--fix", "r"]),
                       ("--fix on standard input", ["--check", "--fix", "-"])):
        proc = subprocess.run([talvero, *args], cwd=work, capture_output=True, stdin=subprocess.DEVNULL)
        expect(what + ": refused", proc.returncode, 2)
        expect(what + ": said", proc.stderr != b"", True)
    proc = subprocess.run([talvero, "--check", "--fix", "missing"], cwd=work, capture_output=True)
    expect("a missing script", (proc.returncode, proc.stderr), (2, b"talvero: cannot read missing.TVR\n"))


def access_list(talvero, work):
    """The file's access list stays (root, with Debian's acl)."""
    if not POSIX or os.geteuid() != 0 or not shutil.which("setfacl"):
        return
    path = os.path.join(work, "ACL.TVR")
    with open(path, "wb") as f:
        f.write(b"beginprogram\ndispaly\nendprogram\n")
    subprocess.run(["setfacl", "-m", "u:12345:rw", path], check=True)
    acl = subprocess.run(["getfacl", "-cn", path], capture_output=True).stdout
    proc = subprocess.run([talvero, "--check", "--fix", "acl"], cwd=work, capture_output=True)
    expect("ACL: status", proc.returncode, 0)
    expect("ACL kept", subprocess.run(["getfacl", "-cn", path], capture_output=True).stdout, acl)


def second_name(talvero):
    """Run as nobody on root's file that anyone may write, in a folder nobody owns: it can only
    be written in place, which through a second name would change the other file too."""
    if not POSIX or os.geteuid() != 0:
        return
    nobody = pwd.getpwnam("nobody")
    with tempfile.TemporaryDirectory(prefix="talvero-fix-") as work:
        os.chmod(work, 0o755)
        os.chown(work, nobody.pw_uid, nobody.pw_gid)
        text = b"beginprogram\ndispaly\nendprogram\n"
        path = os.path.join(work, "L.TVR")
        with open(path, "wb") as f:
            f.write(text)
        os.chmod(path, 0o666)
        os.link(path, os.path.join(work, "other"))
        probe = subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                talvero, "--version"], capture_output=True)
        if probe.returncode != 0:
            return
        proc = subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                               talvero, "--check", "--fix", "l"], cwd=work, capture_output=True)
        expect("second name: refused", proc.returncode, 1)
        expect("second name: said", b"another name" in proc.stderr, True)
        expect("second name: no fix claimed", proc.stdout, b"")
        with open(path, "rb") as f:
            expect("second name: unchanged", f.read(), text)


def in_folder(check):
    return in_own_folder(check, failures, "talvero-fix-")


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    talvero = os.path.abspath(sys.argv[1])
    return run_checks([in_folder(round_trip), in_folder(refusals), in_folder(access_list),
                       in_folder(lambda talvero, _: second_name(talvero))], talvero)


if __name__ == "__main__":
    sys.exit(main())
