#!/usr/bin/env python3
"""The literal files of if (v0000001.var, v0000002.var) hold the latest literal wherever they
can be seen, though a run keeps the literal in memory between such moments.

Usage: literal_files_test.py TALVERO    (exit 77, skipped, where /proc shows no wait channel)

Each script writes the literal "first" once (to the files at once), then "kept" in a loop (in
memory), then lets the files be seen:
- a program started by the script copies both files: it finds "kept";
- the end of the run (with /keep) leaves "kept";
- while the run waits for the keyboard (userinput) and at the pager's prompt, both hold
  "kept" (looked at while talvero is seen blocked reading its standard input);
- SIGINT, SIGTERM and SIGHUP in the middle of the loop: the process ends by the signal, both
  files hold "kept" and no temporary file is left.
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

from wait_channel import main_with_wait_channel, sleeps_in

FIRST, KEPT = b"first\r\n", b"kept\r\n"
LITERALS = ["if", "value", "%s", "equals", "value", "%s", "endif"]


def compare(literal):
    return [line % literal if "%" in line else line for line in LITERALS]


def lines(script):
    return "".join(line + "\r\n" for line in script).encode()


def loop(passes):
    return compare("first") + ["do", str(passes)] + compare("kept") + ["doend"]


# What lets the files be seen, after the loop; "SIGNAL" loops until the test sends one.
SEEN = {
    "program": ["#look", "0"],
    "end": [],
    "userinput": ["userinput", "typed"],
    "pager": ["viewvariable", "long"],
}
LOOK = "#!/bin/sh\ncat v0000001.var v0000002.var > seen.ret\n"
LONG = b"".join(b"line %d\r\n" % i for i in range(30))


def folder(work, body):
    with open(os.path.join(work, "l.TVR"), "wb") as f:
        f.write(lines(["beginprogram"] + body + ["endprogram"]))
    with open(os.path.join(work, "#look"), "w") as f:
        f.write(LOOK)
    os.chmod(os.path.join(work, "#look"), 0o755)
    with open(os.path.join(work, "long.var"), "wb") as f:
        f.write(LONG)


def files(work):
    got = []
    for name in ("v0000001.var", "v0000002.var"):
        try:
            with open(os.path.join(work, name), "rb") as f:
                got.append(f.read())
        except OSError as e:
            got.append(repr(e))
    return got


def seen_by(talvero, what):
    with tempfile.TemporaryDirectory(prefix="talvero-literal-") as work:
        folder(work, loop(200) + SEEN[what])
        proc = subprocess.Popen([talvero, "l", "/keep"], cwd=work, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        while_waiting = None
        if what in ("userinput", "pager"):
            deadline = time.monotonic() + 60
            while not sleeps_in(proc.pid, "pipe") and time.monotonic() < deadline:
                time.sleep(0.005)
            while_waiting = files(work)
        out, err = proc.communicate(b"x\n", timeout=60)
        failures = []
        if proc.returncode != 0 or err:
            failures.append("%s: status %d, %r" % (what, proc.returncode, err))
        if while_waiting is not None and while_waiting != [KEPT, KEPT]:
            failures.append("%s: while waiting the files hold %r" % (what, while_waiting))
        if what == "program":
            with open(os.path.join(work, "seen.ret"), "rb") as f:
                seen = f.read()
            if seen != KEPT + KEPT:
                failures.append("program: it saw %r" % seen)
        if files(work) != [KEPT, KEPT]:
            failures.append("%s: at the end the files hold %r" % (what, files(work)))
    return failures


def ended_by(talvero, sig):
    with tempfile.TemporaryDirectory(prefix="talvero-literal-") as work:
        folder(work, compare("first") + ["again:"] + compare("kept") + ["goto", "again:"])
        proc = subprocess.Popen([talvero, "l", "/keep"], cwd=work, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL,
                                preexec_fn=lambda: signal.signal(sig, signal.SIG_DFL))
        deadline = time.monotonic() + 60
        while files(work) != [FIRST, FIRST] and time.monotonic() < deadline:
            time.sleep(0.001)
        time.sleep(0.2)  # the loop of "kept" runs meanwhile
        proc.send_signal(sig)
        status = proc.wait(timeout=60)
        failures = []
        if status != -sig:
            failures.append("%s: status %d" % (sig.name, status))
        if files(work) != [KEPT, KEPT]:
            failures.append("%s: the files hold %r" % (sig.name, files(work)))
        left = [n for n in os.listdir(work) if n.startswith(".")]
        if left:
            failures.append("%s: left %r" % (sig.name, left))
    return failures


def main():
    checks = [lambda t, what=what: seen_by(t, what) for what in SEEN]
    checks += [lambda t, sig=sig: ended_by(t, sig)
               for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)]
    return main_with_wait_channel(checks)


if __name__ == "__main__":
    sys.exit(main())
