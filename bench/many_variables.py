#!/usr/bin/env python3
"""Whole-process cost of creating many distinct variables, each a new value file in one folder.

Usage: many_variables.py TALVERO [COUNT]   (default 20000)

The script holds COUNT variable blocks of distinct names; it runs with /keep in a fresh folder
on a tmpfs where there is one (/dev/shm), so the figure is the interpreter's and not the disk's.
Prints the count, the best wall time of three runs (the folder emptied before each) and the
microseconds per variable.
"""
import os
import shutil
import sys
import tempfile
import time

SCRIPT_NAME = "many"


def script(count):
    lines = ["beginprogram"]
    for i in range(count):
        lines += ["variable", "v%07d" % i, "value %d" % i, "endvariable"]
    lines.append("endprogram")
    return ("\r\n".join(lines) + "\r\n").encode()


def one_run(talvero, work, text):
    for name in os.listdir(work):
        os.unlink(os.path.join(work, name))
    with open(os.path.join(work, SCRIPT_NAME + ".TVR"), "wb") as f:
        f.write(text)
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(talvero, [talvero, SCRIPT_NAME, "/keep"], os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
        _, status, _ = os.wait4(pid, 0)
        elapsed = time.perf_counter() - start
    finally:
        os.close(devnull)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("talvero failed in " + work)
    return elapsed


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    talvero = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    base = "/dev/shm" if os.path.isdir("/dev/shm") else None
    work = tempfile.mkdtemp(prefix="talvero-vars-", dir=base)
    here = os.getcwd()
    os.chdir(work)
    try:
        text = script(count)
        best = min(one_run(talvero, work, text) for _ in range(3))
        made = sum(1 for n in os.listdir(work) if n.endswith(".var"))
        if made != count:
            raise SystemExit("%d variable files made, expected %d" % (made, count))
    finally:
        os.chdir(here)
        shutil.rmtree(work)
    print("variables %d  folder %s  best of 3: %.3f s  %.1f us a variable"
          % (count, base or "tmp", best, best * 1e6 / count))


if __name__ == "__main__":
    main()
