#!/usr/bin/env python3
"""Tests of talvero --trace: exact traces through loops, gotos, long lines and failures, and
the proof that a trace changes nothing else: every test script run with and without --trace
gives the same standard output, exit status and files.

Usage: trace_test.py TALVERO REPOSITORY

Against a Windows build (TALVERO_TEST_SYSTEM=windows) the scripts whose case cannot run there
are left out, as run_script.py skips them.
"""
import glob
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from case_model import FOLDER_PREFIX, ON_WINDOWS, left_in, load  # noqa: E402

# (name, script, expected standard error, status)
CASES = [
    ("loop and goto",
     "notes\nbeginprogram\ndo\n2\n  Display\nhi\nenddisplay\ndoend\ngoto\nend:\ndisplay\n"
     "never\nenddisplay\nEnd:  \n\nEndProgram\n",
     "T.TVR:3: do\nT.TVR:5: display\nT.TVR:8: doend\nT.TVR:4: 2\nT.TVR:5: display\n"
     "T.TVR:8: doend\nT.TVR:9: goto\nT.TVR:16: endprogram\n", 0),
    ("goto inside a loop, CR LF line ends",
     "beginprogram\r\ndo\r\n2\r\ngoto\r\ninside:\r\ndisplay\r\nskipped\r\nenddisplay\r\n"
     "inside:\r\ndoend\r\nendprogram",
     "T.TVR:2: do\nT.TVR:4: goto\nT.TVR:10: doend\nT.TVR:3: 2\nT.TVR:4: goto\n"
     "T.TVR:10: doend\nT.TVR:11: endprogram\n", 0),
    ("long line in pieces",
     "beginprogram\n\n" + "x" * 300 + "\nendprogram\n",
     "T.TVR:3: " + "x" * 254 + "\nT.TVR:3: " + "x" * 46 + "\nT.TVR:4: endprogram\n", 0),
    ("failing command",
     "beginprogram\ndisplay\na\nb\n",
     "T.TVR:2: display\nT.TVR:2: error: ENDDISPLAY command not found!\n", 1),
    ("failing goto",
     "beginprogram\ngoto\n  Reslts:\nresults:\nendprogram\n",
     "T.TVR:2: goto\nT.TVR:2: error: LABEL \"reslts:\" not found!\n", 1),
    ("end of the script",
     "beginprogram\ndisplay\nx\nenddisplay\n\n\n",
     "T.TVR:2: display\nT.TVR:6: error: ENDPROGRAM command not found!\n", 1),
    ("no beginprogram", "display\n", "T.TVR:1: error: BEGINPROGRAM not found!\n", 1),
]


def run(talvero, work, argv, trace=False):
    args = [talvero, "--no-clear"] + (["--trace"] if trace else []) + argv
    return subprocess.run(args, cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                          start_new_session=True, timeout=60)


def same_without_trace(talvero, path):
    """stdout, status and what is left in the folder of a run with --trace against the same
    run without it, each in the case's own folder, options, input and environment."""
    case = load(path)
    results = []
    for extra in ((), ("--trace",)):
        with tempfile.TemporaryDirectory(prefix=FOLDER_PREFIX) as work:
            case.lay_out(work)
            result = case.run(talvero, work, extra)
            results.append((result.stdout, result.status, result.timed_out, left_in(work)))
    return results[0] == results[1]


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    talvero = os.path.abspath(sys.argv[1])
    failures = 0
    for name, script, want, status in CASES:
        with tempfile.TemporaryDirectory(prefix="talvero-trace-") as work:
            with open(os.path.join(work, "T.TVR"), "w", newline="") as f:
                f.write(script)
            traced = run(talvero, work, ["T"], trace=True)
            plain = run(talvero, work, ["T"])
        got = traced.stderr.decode("latin-1")
        if got != want or traced.returncode != status or traced.stdout != plain.stdout:
            failures += 1
            print("FAIL %s: status %d\n--- expected\n%s--- got\n%s" % (
                name, traced.returncode, want, got))
    with tempfile.TemporaryDirectory(prefix="talvero-trace-") as work:
        proc = run(talvero, work, ["missing"], trace=True)
        if proc.stderr != b"missing.TVR: error: File access error.  Check spelling.\n":
            failures += 1
            print("FAIL missing script: %r" % proc.stderr)
    scripts = sorted(glob.glob(os.path.join(sys.argv[2], "tests", "scripts", "**", "*.TVR"),
                               recursive=True))
    if ON_WINDOWS:
        scripts = [path for path in scripts if not load(path).windows_skip_reason()]
    for path in scripts:
        if not same_without_trace(talvero, path):
            failures += 1
            print("FAIL %s: the run differs with --trace" % path)
    print("%d traces, %d scripts compared, %d failed" % (len(CASES) + 1, len(scripts), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
