"""What a process sleeps in (/proc/PID/wchan), for tests that act once talvero is blocked."""
import os
import sys

from report import run_checks


def sleeps_in(pid, word):
    """True while the process sleeps in a kernel function whose name holds word."""
    try:
        with open("/proc/%d/wchan" % pid) as f:
            return word in f.read()
    except OSError:
        return False


def main_with_wait_channel(checks):
    """A test program's main: the checks on talvero (argv[1]); 77, skipped, where /proc shows
    no wait channel."""
    talvero = os.path.abspath(sys.argv[1])
    if not os.path.exists("/proc/self/wchan"):
        print("SKIP: /proc shows no wait channel here")
        return 77
    return run_checks(checks, talvero)
