#!/usr/bin/env python3
"""Tests of talvero --trace: exact traces through loops, gotos, long lines and failures, and
the proof that a trace changes nothing else: every test script run with and without --trace
gives the same standard output, exit status and files.

Usage: trace_test.py TALVERO REPOSITORY
"""
import glob
import os
import resource
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_script import parse  # noqa: E402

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


def run(talvero, work, argv, case=None, trace=False):
    case = case or {}
    stdin_bytes = case.get("stdin")
    fsize = case.get("fsize")

    def limits():
        if fsize is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (fsize, fsize))

    args = [talvero, "--no-clear"] + (["--trace"] if trace else []) + argv
    with tempfile.TemporaryFile() as stdin_file:
        if stdin_bytes is not None:
            stdin_file.write(stdin_bytes)
            stdin_file.seek(0)
        stdout = open(case["stdout_to"], "wb") if case.get("stdout_to") else subprocess.PIPE
        proc = subprocess.run(args, cwd=work, stdin=stdin_file if stdin_bytes is not None
                              else subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE,
                              preexec_fn=limits, start_new_session=True, timeout=60)
    return proc


def files_of(work):
    found = {}
    for root, _, names in os.walk(work):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, work)] = f.read()
    return found


def set_up(work, path, case):
    base = os.path.splitext(os.path.basename(path))[0]
    with open(path, "rb") as src, open(os.path.join(work, case["script_as"] or base + ".TVR"),
                                       "wb") as dst:
        dst.write(src.read())
    for d in case["dirs"]:
        os.makedirs(os.path.join(work, d), exist_ok=True)
    for name, text, runnable in case["files"]:
        with open(os.path.join(work, name), "wb") as f:
            f.write(text)
        if runnable:
            os.chmod(os.path.join(work, name), 0o755)
    if case["no_args"]:
        return []
    return [case["name"] if case["name"] is not None else base] + case["args"]


def same_without_trace(talvero, path):
    """stdout, status and files of a run with --trace against the same run without it."""
    with open(path, "rb") as f:
        case = parse(f.read())
    if case["stdin_kind"] != "file" and case["stdin"] is not None:
        case["stdin_kind"] = "file"  # both runs get the same bytes; a pipe is not needed here
    results = []
    for trace in (False, True):
        # The prefix of the script runner, which a test program may show with its name masked.
        with tempfile.TemporaryDirectory(prefix="talvero-script-") as work:
            argv = set_up(work, path, case)
            proc = run(talvero, work, argv, case, trace)
            results.append((proc.stdout, proc.returncode, files_of(work)))
    return results[0] == results[1]


def interleaved(talvero):
    """Standard output and the trace into one file ("> log 2>&1"): each in its place."""
    with tempfile.TemporaryDirectory(prefix="talvero-trace-") as work:
        with open(os.path.join(work, "T.TVR"), "w") as f:
            f.write("beginprogram\ndisplay\none\nenddisplay\ndo\n2\ndisplay\ntwo\n"
                    "enddisplay\ndoend\nendprogram\n")
        with open(os.path.join(work, "log"), "wb") as log:
            subprocess.run([talvero, "--no-clear", "--trace", "T"], cwd=work, stdout=log,
                           stderr=log, stdin=subprocess.DEVNULL, timeout=60)
        with open(os.path.join(work, "log"), "rb") as log:
            got = log.read().decode("latin-1").split("\n")[5:]
    want = ["T.TVR:2: display", "one", "T.TVR:5: do", "T.TVR:7: display", "two",
            "T.TVR:10: doend", "T.TVR:6: 2", "T.TVR:7: display", "two", "T.TVR:10: doend",
            "T.TVR:11: endprogram", ""]
    if got == want:
        return 0
    print("FAIL interleaved:\n--- expected\n%s\n--- got\n%s" % ("\n".join(want), "\n".join(got)))
    return 1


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
    failures += interleaved(talvero)
    scripts = sorted(glob.glob(os.path.join(sys.argv[2], "tests", "scripts", "**", "*.TVR"),
                               recursive=True))
    for path in scripts:
        if not same_without_trace(talvero, path):
            failures += 1
            print("FAIL %s: the run differs with --trace" % path)
    print("%d traces, %d scripts compared, %d failed" % (len(CASES) + 1, len(scripts), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
