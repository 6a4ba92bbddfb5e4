#!/usr/bin/env python3
"""Temporary files of value writes: never taken over, and a living writer told by its lock.

Usage: temp_lock_test.py TALVERO [--namespaces]

Without --namespaces (any machine):
- the temporary name a run would take first (.big.var.PID) is already held, locked, by another
  process: the run picks another name, writes big.var, and leaves that file as it was;
- a locked temporary file named after a process id that no process can have (above pid_max),
  as a writer of another PID namespace leaves it: the next write of the value keeps it while
  the lock is held and removes it once nobody holds it.

With --namespaces (exit 77, skipped, where unshare cannot make a PID namespace): a writer that
is PID 2 of its own namespace is stopped in the middle of a write; a run that is PID 1 of
another namespace writes the same value, sees no process 2, and must still keep the stopped
writer's file; the writer then goes on and ends with status 0.
"""
import fcntl
import os
import signal
import subprocess
import sys
import tempfile
import time

from hostile_test import contents, temporaries, writer_script
from report import run_checks

ONCE = b"beginprogram\r\nvariable\r\nbig\r\nnew\r\nendvariable\r\nendprogram\r\n"


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def identity(path):
    st = os.lstat(path)
    return st.st_dev, st.st_ino


def run_once(talvero, work):
    write(os.path.join(work, "once.TVR"), ONCE)
    return subprocess.run([talvero, "once", "/keep"], cwd=work, capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=60)


def first_name_held(talvero):
    """The run's own first name is held: it is not taken over."""
    failures = []
    with tempfile.TemporaryDirectory(prefix="talvero-taken-") as work:
        write(os.path.join(work, "once.TVR"), ONCE)
        go_read, go_write = os.pipe()
        pid = os.fork()
        if pid == 0:
            os.close(go_write)
            os.read(go_read, 1)
            devnull = os.open(os.devnull, os.O_RDWR)
            for fd in (0, 1, 2):
                os.dup2(devnull, fd)
            os.chdir(work)
            os.execv(talvero, [talvero, "once", "/keep"])
        os.close(go_read)
        held = os.path.join(work, ".big.var.%d" % pid)
        with open(held, "wb") as f:
            fcntl.flock(f, fcntl.LOCK_EX)
            f.write(b"half a value being written\r\n")
            f.flush()
            before = identity(held)
            os.write(go_write, b"x")
            os.close(go_write)
            _, status = os.waitpid(pid, 0)
            if os.waitstatus_to_exitcode(status) != 0:
                failures.append("held name: exit status %d" % os.waitstatus_to_exitcode(status))
            if not os.path.exists(held) or identity(held) != before:
                failures.append("held name: %s was taken over" % os.path.basename(held))
            elif contents(held) != b"half a value being written\r\n":
                failures.append("held name: its content changed")
            if contents(os.path.join(work, "big.var")) != b"new\r\n":
                failures.append("held name: big.var was not written")
            if temporaries(work) != [os.path.basename(held)]:
                failures.append("held name: left %s" % temporaries(work))
    return failures


def locked_leftover_kept(talvero):
    """A locked file of a process id no process can have stays; unlocked, it goes."""
    failures = []
    with open("/proc/sys/kernel/pid_max") as f:
        nobody = int(f.read()) + 1
    with tempfile.TemporaryDirectory(prefix="talvero-locked-") as work:
        name = ".big.var.%d" % nobody
        with open(os.path.join(work, name), "wb") as f:
            fcntl.flock(f, fcntl.LOCK_EX)
            f.write(b"half a value\r\n")
            f.flush()
            proc = run_once(talvero, work)
            if proc.returncode != 0:
                failures.append("locked: exit status %d" % proc.returncode)
            if temporaries(work) != [name]:
                failures.append("locked: %s left, expected %s" % (temporaries(work), [name]))
        proc = run_once(talvero, work)
        if proc.returncode != 0 or temporaries(work):
            failures.append("unlocked: exit status %d, %s left" % (proc.returncode,
                                                                  temporaries(work)))
    return failures


def child_pids(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def stopped(pid):
    """True once the process is seen stopped (state T), within a second."""
    for _ in range(1000):
        try:
            with open("/proc/%d/stat" % pid) as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "T":
                    return True
        except OSError:
            return False
        time.sleep(0.001)
    return False


def size(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


def namespaced_writer(talvero, work):
    """The writer, PID 2 of a namespace of its own, stopped in a write; with its host pid."""
    proc = subprocess.Popen(["unshare", "-p", "-f", "sh", "-c", '"$0" w /keep; exit $?',
                             talvero], cwd=work, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 30
    writer = None
    while time.monotonic() < deadline and proc.poll() is None:
        if writer is None:
            found = [c for shell in child_pids(proc.pid) for c in child_pids(shell)]
            writer = found[0] if found else None
        elif temporaries(work):
            os.kill(writer, signal.SIGSTOP)
            # Caught only once stopped, and with data in its file: past the moment between
            # the create and the lock, when its file cannot be told from a leftover.
            if stopped(writer) and temporaries(work) and all(
                    size(os.path.join(work, t)) > 0 for t in temporaries(work)):
                return proc, writer
            os.kill(writer, signal.SIGCONT)
        time.sleep(0.001)
    proc.kill()
    proc.wait()
    return None, None


def other_namespace_keeps_it(talvero):
    failures = []
    with tempfile.TemporaryDirectory(prefix="talvero-pidns-") as work:
        value = writer_script(work, 1000)
        proc, writer = namespaced_writer(talvero, work)
        if proc is None:
            return ["namespaces: no write was caught"]
        held = temporaries(work)
        write(os.path.join(work, "once.TVR"), ONCE)
        other = subprocess.run(["unshare", "-p", "-f", talvero, "once", "/keep"], cwd=work,
                               capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
        if other.returncode != 0:
            failures.append("namespaces: the other run ended %d" % other.returncode)
        if not set(held) <= set(temporaries(work)):
            failures.append("namespaces: the stopped writer's %s was removed" % held)
        os.kill(writer, signal.SIGCONT)
        _, err = proc.communicate(timeout=120)
        if proc.returncode != 0:
            failures.append("namespaces: the writer ended %d: %r" % (proc.returncode, err))
        if temporaries(work):
            failures.append("namespaces: left %s" % temporaries(work))
        if contents(os.path.join(work, "big.var")) != value:
            failures.append("namespaces: big.var does not hold the writer's value")
    return failures


def pid_namespaces_work():
    try:
        return subprocess.run(["unshare", "-p", "-f", "true"], capture_output=True,
                              timeout=30).returncode == 0
    except OSError:
        return False


def main():
    talvero = os.path.abspath(sys.argv[1])
    if "--namespaces" in sys.argv[2:]:
        if not pid_namespaces_work():
            print("SKIP: unshare cannot make a PID namespace here")
            return 77
        checks = [other_namespace_keeps_it]
    else:
        checks = [first_name_held, locked_leftover_kept]
    return run_checks(checks, talvero)


if __name__ == "__main__":
    sys.exit(main())
