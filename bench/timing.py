"""Wall time (or CPU time) of whole talvero runs, for the benchmarks."""
import os
import time


def best_of(talvero, name, runs=3, options=(), cpu=False):
    """The best wall time of runs of `talvero [options] name` in the current directory, output
    discarded; with cpu, the best user + system time of the run instead, which other load on
    the machine disturbs less."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    best = None
    try:
        for _ in range(runs):
            start = time.perf_counter()
            pid = os.posix_spawn(talvero, [talvero, *options, name], os.environ,
                                 file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
            _, status, usage = os.wait4(pid, 0)
            elapsed = time.perf_counter() - start
            if cpu:
                elapsed = usage.ru_utime + usage.ru_stime
            if os.waitstatus_to_exitcode(status) != 0:
                raise SystemExit("talvero failed in " + os.getcwd())
            best = elapsed if best is None else min(best, elapsed)
    finally:
        os.close(devnull)
    return best
