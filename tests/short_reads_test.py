#!/usr/bin/env python3
"""Files that deliver their data in pieces, or that grow while talvero waits: nothing is lost.

Usage: short_reads_test.py TALVERO    (exit 77, skipped, where /proc shows no wait channel)

- A value linked to /proc/PID/maps of a process with a few hundred mappings (a seq_file of
  /proc, size 0, read in pieces of about a page): it equals a copy of itself, and the pager
  shows every line of it.
- The pager waits at its prompt while lines are appended to the value file: after RETURN it
  shows them too.
- talvero is blocked on a full output pipe while the script's last line, "endprogram", is
  appended: the run reads it and ends normally.
"""
import os
import subprocess
import sys
import tempfile
import time

from wait_channel import main_with_wait_channel, sleeps_in

PROMPT = b"Press RETURN to continue or enter X to stop."

# Holds many mappings that cannot merge (their protections alternate), then sleeps.
MAPPER = """
import mmap, sys, time
keep = [mmap.mmap(-1, 4096, prot=mmap.PROT_READ | (mmap.PROT_WRITE if i % 2 else 0))
        for i in range(400)]
sys.stdout.write("ready\\n")
sys.stdout.flush()
time.sleep(120)
"""


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def shown_lines(output):
    """The lines a run showed after its start-up lines, prompts taken out."""
    body = output.split(b"\n", 5)[5] if output.count(b"\n") >= 5 else b""
    return body.replace(PROMPT, b"").split(b"\n")


def proc_file_whole(talvero):
    failures = []
    mapper = subprocess.Popen([sys.executable, "-c", MAPPER], stdout=subprocess.PIPE)
    try:
        mapper.stdout.readline()
        maps = "/proc/%d/maps" % mapper.pid
        with open(maps, "rb") as f:
            copy = f.read()
        with tempfile.TemporaryDirectory(prefix="talvero-proc-") as work:
            os.symlink(maps, os.path.join(work, "p.var"))
            write(os.path.join(work, "c.var"), copy)
            write(os.path.join(work, "t.TVR"),
                  b"beginprogram\r\nif\r\nvariable\r\np\r\nequals\r\nvariable\r\nc\r\n"
                  b"display\r\nsame\r\nenddisplay\r\nendif\r\nviewvariable\r\np\r\n"
                  b"endprogram\r\n")
            proc = subprocess.run([talvero, "t", "/keep"], cwd=work, capture_output=True,
                                  stdin=subprocess.DEVNULL, timeout=60)
        lines = shown_lines(proc.stdout)
        expected = [b"same"] + copy.split(b"\n")
        if proc.returncode != 0:
            failures.append("/proc value: exit status %d" % proc.returncode)
        if lines[:1] != [b"same"]:
            failures.append("/proc value: differs from its copy")
        if lines != expected:
            failures.append("/proc value: the pager showed %d lines of %d" % (
                len(lines) - 2, len(expected) - 2))
    finally:
        mapper.kill()
        mapper.wait()
    return failures


def pager_sees_appended_lines(talvero):
    with tempfile.TemporaryDirectory(prefix="talvero-append-") as work:
        value = os.path.join(work, "v.var")
        write(value, b"".join(b"line %02d\r\n" % i for i in range(1, 31)))
        write(os.path.join(work, "t.TVR"), b"beginprogram\r\nviewvariable\r\nv\r\nendprogram\r\n")
        proc = subprocess.Popen([talvero, "t", "/keep"], cwd=work, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        seen = b""
        while PROMPT not in seen:
            chunk = os.read(proc.stdout.fileno(), 4096)
            if not chunk:
                break
            seen += chunk
        with open(value, "ab") as f:
            f.write(b"".join(b"line %02d\r\n" % i for i in range(31, 41)))
        rest, _ = proc.communicate(input=b"\n", timeout=60)
    lines = shown_lines(seen + rest)
    expected = [b"line %02d" % i for i in range(1, 41)] + [b""]
    if lines != expected:
        return ["pager: showed %d lines of 40 after the file grew at its prompt" % (
            len(lines) - 1)]
    return []


def script_grows_while_output_blocks(talvero):
    with tempfile.TemporaryDirectory(prefix="talvero-grow-") as work:
        script = os.path.join(work, "g.TVR")
        write(script, b"beginprogram\r\ndo\r\n5000\r\ndisplay\r\n" + b"x" * 60 +
              b"\r\nenddisplay\r\ndoend\r\n")
        proc = subprocess.Popen([talvero, "g"], cwd=work, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 30
        while not sleeps_in(proc.pid, "pipe") and time.monotonic() < deadline:
            time.sleep(0.01)
        blocked = sleeps_in(proc.pid, "pipe")
        with open(script, "ab") as f:
            f.write(b"endprogram\r\n")
        out, err = proc.communicate(timeout=60)
    if not blocked:
        return ["blocked write: talvero was never seen blocked on its output"]
    failures = []
    if proc.returncode != 0:
        failures.append("blocked write: exit status %d, %r" % (proc.returncode, out[-80:]))
    if out.count(b"x" * 60 + b"\n") != 5000:
        failures.append("blocked write: the display came %d times" % out.count(b"x" * 60))
    return failures


def main():
    return main_with_wait_channel([proc_file_whole, pager_sees_appended_lines,
                                   script_grows_while_output_blocks])


if __name__ == "__main__":
    sys.exit(main())
