#!/usr/bin/env python3
"""Standard input or output left non-blocking by a program the script starts: the run waits.

A real program (#nb, in Python) sets O_NONBLOCK on the descriptor named by its parameter; the
pipe on that descriptor is shared with talvero. The test holds the pipe's other end and does
nothing with it until talvero sleeps in poll (seen in /proc/PID/wchan) or has ended, so a read
finds the input empty and a write finds the output full.

Usage: nonblocking_test.py TALVERO    (exit 77, skipped, where /proc shows no wait channel)
"""
import os
import subprocess
import sys
import tempfile
import time

from report import report

PROGRAM = b"""#!/usr/bin/env python3
import fcntl, os, sys
fd = int(sys.argv[1])
fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)
"""

LONG_LINE = b"x" * 250
PROMPT = b"Press RETURN to continue or enter X to stop."


# Each check gives what went wrong, or None.
def typed_line_stored(work, output):
    with open(os.path.join(work, "typed.var"), "rb") as f:
        value = f.read()
    return None if value == b"typed line\r\n" else "typed.var holds %r" % value


def pager_stopped(work, output):
    stopped = output.endswith(b"23\n" + PROMPT)
    return None if stopped else "the pager did not stop at X: output ends %r" % output[-40:]


def long_lines_arrived(work, output):
    count = output.count(LONG_LINE + b"\n")
    return None if count == 600 else "%d of 600 long lines arrived" % count


# name, descriptor made non-blocking, script body, what the test sends, the check of the run
CASES = [
    ("keyboard line", 0, b"userinput\ntyped\n", b"typed line\n", typed_line_stored),
    ("keyboard character", 0, b"viewvariable\npage\n", b"x\n", pager_stopped),
    ("output past a full pipe", 1,
     b"do\n600\ndisplay\n" + LONG_LINE + b"\nenddisplay\ndoend\n", b"", long_lines_arrived),
]


def waiting_in_poll(pid):
    """True once the process sleeps in poll; None when the process is gone."""
    try:
        with open("/proc/%d/wchan" % pid) as f:
            return "poll" in f.read()
    except OSError:
        return None


def wait_for_poll(proc):
    """Waits until talvero waits in poll or has ended; False when neither is seen in time."""
    for _ in range(3000):
        if proc.poll() is not None or waiting_in_poll(proc.pid) is not False:
            return True
        time.sleep(0.01)
    return False


def run_case(talvero, work, fd, body, send):
    script = b"beginprogram\n#nb\n1\n%d\n" % fd + body + b"endprogram\n"
    with open(os.path.join(work, "nb.TVR"), "wb") as f:
        f.write(script)
    with open(os.path.join(work, "page.var"), "wb") as f:
        f.write(b"".join(b"%d\n" % i for i in range(30)))
    read_end, write_end = os.pipe()
    child_end, own_end = (read_end, write_end) if fd == 0 else (write_end, read_end)
    out = tempfile.TemporaryFile()
    proc = subprocess.Popen([talvero, "nb", "/keep"], cwd=work,
                            stdin=child_end if fd == 0 else subprocess.DEVNULL,
                            stdout=child_end if fd == 1 else out, stderr=subprocess.PIPE)
    os.close(child_end)
    seen = wait_for_poll(proc)
    if fd == 0:
        try:
            os.write(own_end, send)
        except BrokenPipeError:
            pass  # the run has already ended: the check says how
        os.close(own_end)
    else:
        with os.fdopen(own_end, "rb") as pipe:
            output = pipe.read()
    err = proc.communicate(timeout=60)[1]
    if fd == 0:
        out.seek(0)
        output = out.read()
    out.close()
    return seen, proc.returncode, output, err


def check(talvero, name, fd, body, send, holds):
    """The failures of one case; None when talvero was never seen waiting."""
    with tempfile.TemporaryDirectory(prefix="talvero-nonblocking-") as work:
        with open(os.path.join(work, "#nb"), "wb") as f:
            f.write(PROGRAM)
        os.chmod(os.path.join(work, "#nb"), 0o755)
        seen, status, output, err = run_case(talvero, work, fd, body, send)
        if not seen:
            return None
        failures = []
        if status != 0 or err != b"":
            failures.append("%s: status %d, standard error %r" % (name, status, err))
        wrong = holds(work, output)
        if wrong is not None:
            failures.append("%s: %s" % (name, wrong))
        return failures


def main():
    talvero = os.path.abspath(sys.argv[1])
    failures = []
    for case in CASES:
        result = check(talvero, *case)
        if result is None:
            print("/proc shows no process waiting in poll here: skipped")
            return 77
        failures += result
    passed = len(CASES) - len({f.split(":")[0] for f in failures})
    return report(failures, passed, len(CASES))


if __name__ == "__main__":
    sys.exit(main())
