#!/usr/bin/env python3
"""The checker against real runs, over random scripts of the seeded generator.

Usage: check_generated_test.py TALVERO COUNT [FIRST_SEED [JOBS]]

Each script is checked (talvero --check) and run for real with --trace, in a directory of its
own holding the programs it starts, with keyboard input on standard input. Asserted: no error
finding on a line no run can reach; no error finding on a line the run executed without
failing there; every failure the text decides (the end of the script reached after the last
command, a loop of jumps back over a do) found as an error at its line. The figures go to
standard output.
"""
import collections
import multiprocessing
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from script_generator import generate  # noqa: E402

FINDING = re.compile(r"^T\.TVR:(\d+): (error|warning): (.*?)(?: \[TVR\d+\])?$")
TRACE = re.compile(r"^T\.TVR:(\d+): (error: )?(.*)$")


def run_one(args):
    talvero, seed = args
    script = generate(seed)
    with tempfile.TemporaryDirectory(prefix="talvero-gen-") as work:
        with open(os.path.join(work, "T.TVR"), "w") as f:
            f.write(script.text())
        for name, text in script.programs.items():
            path = os.path.join(work, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        env = dict(os.environ, LC_ALL="C.UTF-8")
        env.pop("TALVERO_CODEPAGE", None)
        check = subprocess.run([talvero, "--check", "T"], cwd=work, env=env,
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        # A jump back that the text did not mean (a goto in a block that a skip ends in) may
        # loop for ever: such a run is stopped, and its trace so far still counts.
        try:
            run = subprocess.run([talvero, "--no-clear", "--trace", "T"], cwd=work, env=env,
                                 input=script.stdin.encode(), capture_output=True, timeout=10)
            status, stderr = run.returncode, run.stderr
        except subprocess.TimeoutExpired as stopped:
            status, stderr = "stopped", stopped.stderr or b""
    findings = []
    for line in check.stdout.decode("latin-1").splitlines():
        m = FINDING.match(line)
        if m:
            findings.append((int(m.group(1)), m.group(2), m.group(3)))
    executed, failed_at, failure, trace_lines = set(), None, None, 0
    for line in stderr.decode("latin-1").splitlines():
        m = TRACE.match(line)
        if not m:
            continue
        if m.group(2):
            failed_at, failure = int(m.group(1)), m.group(3)
        else:
            executed.add(int(m.group(1)))
            trace_lines += 1
    problems = []
    errors = [f for f in findings if f[1] == "error"]
    for line, _, message in errors:
        if line not in script.reachable:
            problems.append("error at line %d, which no run reaches: %s" % (line, message))
        elif line in executed and line != failed_at and not (
                message == failure == "ENDPROGRAM command not found!"):
            # The end of the script is the trace's line of that failure, the last command the
            # checker's.
            problems.append("error at line %d, which the run executed without failing there: "
                            "%s" % (line, message))
    for line, message in script.decided:
        if (line, "error", message) not in findings:
            problems.append("no error %r at line %d" % (message, line))
    figures = {
        "status %s" % status: 1,
        "trace lines": trace_lines,
        "error findings": len(errors),
        "warning findings": len(findings) - len(errors),
        "clean runs with an error finding": int(status == 0 and bool(errors)),
    }
    for _, message in script.decided:
        figures["decided: " + message] = 1
    for problem in problems:
        kind = ("error where no run reaches" if "no run reaches" in problem
                else "error where the run went on" if "without failing" in problem
                else "decided failure missed")
        figures["problem: " + kind] = figures.get("problem: " + kind, 0) + 1
    for name in script.constructs:
        figures["construct: " + name] = 1
    return seed, problems, figures


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    talvero = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2])
    first = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    jobs = int(sys.argv[4]) if len(sys.argv) > 4 else min(4, os.cpu_count() or 1)
    totals = collections.Counter()
    failures = 0
    work = ((talvero, s) for s in range(first, first + count))
    try:
        pool = multiprocessing.Pool(jobs) if jobs > 1 else None
    except OSError:  # no shared memory for the pool's locks: one script after the other
        pool = None
    results = pool.imap_unordered(run_one, work, chunksize=16) if pool else map(run_one, work)
    for seed, problems, figures in results:
        totals.update(figures)
        if problems:
            failures += 1
            if failures <= 20:
                print("FAIL seed %d (python3 tests/script_generator.py %d)\n  %s" % (
                    seed, seed, "\n  ".join(problems)))
    if pool:
        pool.close()
        pool.join()
    print("%d scripts from seed %d, %d failed" % (count, first, failures))
    for key in sorted(totals):
        print("  %-40s %d" % (key, totals[key]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
