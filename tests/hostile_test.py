#!/usr/bin/env python3
"""talvero on a hostile machine: closed standard descriptors, and signals while a value is written.

Usage: hostile_test.py TALVERO

- A run started with standard input, output or error closed: the script must not take their
  place, so userinput reads nothing and the script runs on unmoved (it is larger than the
  reader's buffer, so a keyboard read from it would show).
- SIGINT, SIGTERM or SIGHUP while a value is being written: the process ends by the signal,
  the temporary file is gone and the variable holds a whole value.
- SIGKILL while a value is being written leaves the temporary file, named by the writer's
  process id; the next run that writes that value removes it, and never a living writer's.
- Every value is replaced whole for every reader: a reader process that opens x.var again and
  again while a run writes two large values in turn reads one of them whole each time, and
  the descriptors it kept (one from before the run, one of a value the run wrote) still read
  the values they opened.
- A literal's scratch file v0000001.var is written where it is, as long as it is a file of its
  own: a racer that keeps renaming a hard link of an outside file into its name, while a run
  writes the literal over and over, never sees the outside file written.
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

from report import report

FILLER = "  a comment line that only takes room in the script, number %05d\r\n"


def big_script():
    lines = ["beginprogram\r\n", "userinput\r\n", "typed\r\n", "commentary\r\n"]
    lines += [FILLER % i for i in range(1500)]  # well past 64 KiB
    lines += ["endcommentary\r\n", "variable\r\n", "after\r\n", "ok\r\n", "endvariable\r\n",
              "endprogram\r\n"]
    return "".join(lines).encode()


def contents(path):
    with open(path, "rb") as f:
        return f.read()


def run_with_closed(talvero, closed):
    """Failures of one run with the descriptors in closed shut."""
    with tempfile.TemporaryDirectory(prefix="talvero-hostile-") as work:
        with open(os.path.join(work, "big.TVR"), "wb") as f:
            f.write(big_script())

        def shut():
            for fd in closed:
                os.close(fd)

        proc = subprocess.run([talvero, "big", "/keep"], cwd=work, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              preexec_fn=shut, timeout=60)
        failures = []
        label = "closed %s:" % ",".join(str(fd) for fd in closed)
        if proc.returncode != 0:
            failures.append("%s exit status %d" % (label, proc.returncode))
        for name, value in (("typed.var", b"\r\n"), ("after.var", b"ok\r\n")):
            path = os.path.join(work, name)
            got = contents(path) if os.path.exists(path) else None
            if got != value:
                failures.append("%s %s holds %r, expected %r" % (label, name, got, value))
        return failures


def writer_script(work, passes):
    """A script that writes a large value to big.var over and over."""
    value = ["line %05d of a large value, long enough to take a while to write\r\n" % i
             for i in range(3000)]
    with open(os.path.join(work, "w.TVR"), "wb") as f:
        f.write(("beginprogram\r\ndo\r\n%d\r\nvariable\r\nbig\r\n" % passes).encode())
        f.write("".join(value).encode())
        f.write(b"endvariable\r\ndoend\r\nendprogram\r\n")
    return "".join(value).encode()


def temporaries(work):
    return sorted(n for n in os.listdir(work) if n.startswith(".big.var."))


def stop_while_writing(talvero, work):
    """A writer stopped while its temporary file exists, or None when none could be caught."""
    def default_signals():
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(sig, signal.SIG_DFL)

    proc = subprocess.Popen([talvero, "w", "/keep"], cwd=work, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, preexec_fn=default_signals)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        if temporaries(work):
            proc.send_signal(signal.SIGSTOP)
            # The signal is taken asynchronously: look again only once the writer has stopped,
            # or a rename it makes meanwhile is missed.
            os.waitpid(proc.pid, os.WUNTRACED)
            if temporaries(work):
                return proc  # stopped in the middle of a write
            proc.send_signal(signal.SIGCONT)
        time.sleep(0.001)
    proc.kill()
    proc.wait()
    return None


def end_by_signal(talvero, sig):
    failures = []
    with tempfile.TemporaryDirectory(prefix="talvero-signal-") as work:
        value = writer_script(work, 1000000)
        with open(os.path.join(work, "big.var"), "wb") as f:
            f.write(b"old\r\n")
        proc = stop_while_writing(talvero, work)
        if proc is None:
            return ["%s: no write was caught" % sig.name]
        proc.send_signal(sig)
        proc.send_signal(signal.SIGCONT)
        status = proc.wait(timeout=30)
        if status != -sig:
            failures.append("%s: exit status %d, expected %d" % (sig.name, status, -sig))
        if temporaries(work):
            failures.append("%s: left %s" % (sig.name, temporaries(work)))
        if contents(os.path.join(work, "big.var")) not in (b"old\r\n", value):
            failures.append("%s: big.var holds no whole value" % sig.name)
    return failures


def leftovers_removed(talvero):
    """A killed writer's leftover goes at the next write of its value; a living writer's stays."""
    failures = []
    with tempfile.TemporaryDirectory(prefix="talvero-leftover-") as work:
        writer_script(work, 1000000)
        proc = stop_while_writing(talvero, work)
        if proc is None:
            return ["SIGKILL: no write was caught"]
        proc.kill()
        proc.wait()
        dead = ".big.var.%d" % proc.pid
        if temporaries(work) != [dead]:
            return ["SIGKILL left %s, expected %s" % (temporaries(work), [dead])]
        sleeper = subprocess.Popen(["sleep", "60"])
        try:
            living = ".big.var.%d" % sleeper.pid
            open(os.path.join(work, living), "wb").close()
            with open(os.path.join(work, "once.TVR"), "wb") as f:
                f.write(b"beginprogram\r\nvariable\r\nbig\r\nnew\r\nendvariable\r\nendprogram\r\n")
            proc = subprocess.run([talvero, "once", "/keep"], cwd=work, capture_output=True,
                                  stdin=subprocess.DEVNULL, timeout=60)
            if proc.returncode != 0:
                failures.append("next run: exit status %d" % proc.returncode)
            if temporaries(work) != [living]:
                failures.append("after the next run: %s, expected %s" % (temporaries(work),
                                                                         [living]))
            if contents(os.path.join(work, "big.var")) != b"new\r\n":
                failures.append("the next run did not write big.var")
        finally:
            sleeper.kill()
            sleeper.wait()
    return failures


# Opens x.var again and again until the file "stop" appears, and checks each read; keeps the
# first descriptor, and one opened on a value the run wrote, and reads both again each time.
# Prints the faults and the count of reads.
READER = """
import os, sys
values = {open(name, "rb").read() for name in sys.argv[1:]}
first = os.open("x.var", os.O_RDONLY)
kept = os.pread(first, 1 << 20, 0)
later, later_kept = None, None
reads, faults = 0, []
while not os.path.exists("stop") and len(faults) < 5:
    with open("x.var", "rb") as f:
        got = f.read()
    reads += 1
    if got not in values:
        faults.append("read %d bytes: %r" % (len(got), got[:40]))
    if os.pread(first, 1 << 20, 0) != kept:
        faults.append("the kept descriptor changed")
    if later is None and got != kept:
        later = os.open("x.var", os.O_RDONLY)
        later_kept = os.pread(later, 1 << 20, 0)
    elif later is not None and os.pread(later, 1 << 20, 0) != later_kept:
        faults.append("a descriptor of a value the run wrote changed")
print("%d %s" % (reads, " | ".join(faults)))
"""


def readers_see_whole_values(talvero):
    """Two values of 6,000 bytes (more than the writer's buffer) in turn, 3,000 times."""
    values = [b"".join(b"%s line %04d of a large value\r\n" % (c, i) for i in range(200))
              for c in (b"a", b"b")]
    text = [v.decode().rstrip("\r\n").split("\r\n") for v in values]
    script = ["beginprogram", "do", "1500"]
    for lines in text:
        script += ["variable", "x"] + lines + ["endvariable"]
    script += ["doend", "endprogram"]
    with tempfile.TemporaryDirectory(prefix="talvero-reader-") as work:
        for name, value in (("old", b"old value\r\n"), ("a", values[0]), ("b", values[1])):
            with open(os.path.join(work, name + ".txt"), "wb") as f:
                f.write(value)
        with open(os.path.join(work, "x.var"), "wb") as f:
            f.write(b"old value\r\n")
        with open(os.path.join(work, "w.TVR"), "wb") as f:
            f.write("".join(line + "\r\n" for line in script).encode())
        reader = subprocess.Popen([sys.executable, "-c", READER, "old.txt", "a.txt", "b.txt"],
                                  cwd=work, stdout=subprocess.PIPE)
        proc = subprocess.run([talvero, "w", "/keep"], cwd=work, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=120)
        open(os.path.join(work, "stop"), "w").close()
        out = reader.communicate(timeout=60)[0].decode()
    failures = []
    if proc.returncode != 0:
        failures.append("reader: exit status %d" % proc.returncode)
    reads, _, faults = out.strip().partition(" ")
    if faults or not reads.isdigit() or int(reads) == 0:
        failures.append("reader: after %s reads: %s" % (reads, faults))
    return failures


# Renames a hard link of outside.txt over v0000001.var, again and again, until killed. A
# rename onto a name of the same file does nothing, so the link is removed after each.
RACER = """
import os
while True:
    try:
        os.link("outside.txt", "racer.lnk")
        os.rename("racer.lnk", "v0000001.var")
        os.unlink("racer.lnk")
    except OSError:
        pass
"""


def literal_through_link(talvero):
    """The check of the scratch file and its write must see the same file."""
    outside = b"the outside file's bytes, which no run may change\r\n"
    # Each pass writes the literal twice, each time other bytes, and reads its file by name.
    compare = ["if", "value", "%s", "equals", "variable", "v0000001", "endif"]
    body = [line % "1" if "%" in line else line for line in compare]
    body += [line % "22" if "%" in line else line for line in compare]
    script = ["beginprogram", "do", "20000"] + body + ["doend", "endprogram"]
    with tempfile.TemporaryDirectory(prefix="talvero-race-") as work:
        with open(os.path.join(work, "outside.txt"), "wb") as f:
            f.write(outside)
        with open(os.path.join(work, "r.TVR"), "wb") as f:
            f.write("".join(line + "\r\n" for line in script).encode())
        racer = subprocess.Popen([sys.executable, "-c", RACER], cwd=work)
        try:
            proc = subprocess.run([talvero, "r", "/keep"], cwd=work, capture_output=True,
                                  stdin=subprocess.DEVNULL, timeout=120)
        finally:
            racer.kill()
            racer.wait()
        failures = []
        if proc.returncode != 0:
            failures.append("race: exit status %d, %r" % (proc.returncode, proc.stdout[-80:]))
        if contents(os.path.join(work, "outside.txt")) != outside:
            failures.append("race: the outside file was written: %r"
                            % contents(os.path.join(work, "outside.txt")))
    return failures


def main():
    talvero = os.path.abspath(sys.argv[1])
    checks = [lambda: run_with_closed(talvero, [0]),
              lambda: run_with_closed(talvero, [1]),
              lambda: run_with_closed(talvero, [0, 1, 2])]
    checks += [lambda sig=sig: end_by_signal(talvero, sig)
               for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)]
    checks.append(lambda: leftovers_removed(talvero))
    checks.append(lambda: literal_through_link(talvero))
    checks.append(lambda: readers_see_whole_values(talvero))
    failures = []
    passed = 0
    for check in checks:
        found = check()
        failures += found
        passed += not found
    return report(failures, passed, len(checks))


if __name__ == "__main__":
    sys.exit(main())
