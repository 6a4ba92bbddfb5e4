#!/usr/bin/env python3
"""Standard output past the end of the run's 64 KiB buffer: lines and the closing message that
cross it at every offset arrive whole and in order.

Usage: output_test.py TALVERO
"""
import os
import subprocess
import sys
import tempfile

from report import report

# The banner names the edition: a Windows build is tested with TALVERO_TEST_SYSTEM=windows.
EDITION = b"Windows" if os.environ.get("TALVERO_TEST_SYSTEM") == "windows" else b"POSIX"
HEADER = (b"T.A.L.V.E.R.O.  Script interpreter, " + EDITION +
          b" edition\n\nInterpreting T.TVR...\n\n\n")
BUFFER = 1 << 16
LINE = b"y" * 200
FAILING_IF = b"if\nvalue\n1\nequals\nvalue\n2\n"
MESSAGE = b"ENDIF not found!\n"


def run(talvero, work, script):
    with open(os.path.join(work, "T.TVR"), "wb") as f:
        f.write(script)
    return subprocess.run([talvero, "T"], cwd=work, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60)


def cases():
    """(what, script, whole output): a first line of each length, then as many lines as the
    buffer holds after the header: as the first line grows, first the closing message and then
    a line crosses the buffer's end."""
    count = (BUFFER - len(HEADER)) // (len(LINE) + 1)
    for first in range(254):
        lines = [b"f" * first] + [LINE] * count
        text = b"".join(line + b"\n" for line in lines)
        yield ("first line of %d" % first,
               b"beginprogram\ndisplay\n" + text + b"enddisplay\n" + FAILING_IF,
               HEADER + text + MESSAGE)
    # Many buffers of lines.
    text = b"".join(b"%05d " % i + LINE + b"\n" for i in range(1000))
    yield ("display past many buffers", b"beginprogram\ndisplay\n" + text + b"enddisplay\n"
           b"endprogram\n", HEADER + text)


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    talvero = os.path.abspath(sys.argv[1])
    failures = []
    total = 0
    with tempfile.TemporaryDirectory(prefix="talvero-output-") as work:
        for what, script, output in cases():
            total += 1
            proc = run(talvero, work, script)
            status = 0 if script.endswith(b"endprogram\n") else 1
            # A run ended by the failing if tells on standard error where it ended.
            ended = b"" if status == 0 else (
                b"talvero: T.TVR:%d: the run ended here (talvero --check T, --trace)\n" %
                (script[:script.rfind(FAILING_IF)].count(b"\n") + 1))
            if (proc.returncode, proc.stderr) != (status, ended) or proc.stdout != output:
                at = next((i for i, (a, b) in enumerate(zip(proc.stdout, output)) if a != b),
                          min(len(proc.stdout), len(output)))
                failures.append("%s: status %d, stderr %r, %d bytes of %d, first difference "
                                "at %d" % (what, proc.returncode, proc.stderr[:200],
                                           len(proc.stdout), len(output), at))
    return report(failures, total - len(failures), total)


if __name__ == "__main__":
    sys.exit(main())
