#!/usr/bin/env python3
"""Tests of talvero --trace: exact traces through loops, gotos, long lines, failures and scripts
that a program rewrites or extends, the trace held back until an interrupting signal where it
goes to a file and line by line on a terminal, and the proof that a trace changes nothing
else: every test script run with and without --trace gives the same standard output, exit
status and files, and ends where the trace says.

Usage: trace_test.py TALVERO REPOSITORY

Against a Windows build (TALVERO_TEST_SYSTEM=windows) or the WebAssembly build
(TALVERO_TEST_SYSTEM=wasm) the scripts whose case cannot run there are left out, as
run_script.py skips them, and so are the scripts a POSIX shell program changes.
"""
import glob
import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import time

if os.name == "posix":
    import pty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from case_model import FOLDER_PREFIX, ON_WASM, ON_WINDOWS, left_in, load  # noqa: E402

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


# A program that changes the running script: the trace shows the lines the run then takes.
# (name, script, program #p, expected standard error)
CHANGED = [
    ("rewritten in place",
     "beginprogram\n#p\n0\ndisplay\nhello\nenddisplay\nendprogram\n",
     "sed 's/^display$/newscreen/' T.TVR > new; cat new > T.TVR; rm new",
     "T.TVR:2: #p\nT.TVR:4: newscreen\nT.TVR:5: hello\nT.TVR:6: enddisplay\n"
     "T.TVR:7: endprogram\n"),
    ("extended", "beginprogram\n#p\n0\n",
     "printf 'display\\nmore\\nenddisplay\\nendprogram\\n' >> T.TVR",
     "T.TVR:2: #p\nT.TVR:4: display\nT.TVR:7: endprogram\n"),
]


def check_changed_scripts(talvero):
    failures = 0
    for name, script, program, want in CHANGED:
        with tempfile.TemporaryDirectory(prefix="talvero-trace-") as work:
            with open(os.path.join(work, "T.TVR"), "w", newline="") as f:
                f.write(script)
            with open(os.path.join(work, "#p"), "w") as f:
                f.write("#!/bin/sh\n" + program + "\n")
            os.chmod(os.path.join(work, "#p"), 0o755)
            traced = run(talvero, work, ["T", "/keep"], trace=True)
        got = traced.stderr.decode("latin-1")
        if got != want or traced.returncode != 0:
            failures += 1
            print("FAIL script %s: status %d\n--- expected\n%s--- got\n%s" % (
                name, traced.returncode, want, got))
    return failures


def run(talvero, work, argv, trace=False):
    args = [talvero, "--no-clear"] + (["--trace"] if trace else []) + argv
    return subprocess.run(args, cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                          start_new_session=True, timeout=60)


# Where a run without --trace says it ended, and where the trace's error line stands.
ENDED = re.compile(rb"^talvero: (.*):(\d+): the run ended here \(talvero --check .*, --trace\)$",
                   re.M)
TRACED_ERROR = re.compile(rb"^(.*):(\d+): error: ", re.M)


def same_without_trace(talvero, path):
    """stdout, status and what is left in the folder of a run with --trace against the same
    run without it, each in the case's own folder, options, input and environment; and the
    place the run without it says it ended is the line of the trace's error."""
    case = load(path)
    results = []
    places = []
    for extra, where in (((), ENDED), (("--trace",), TRACED_ERROR)):
        with tempfile.TemporaryDirectory(prefix=FOLDER_PREFIX) as work:
            case.lay_out(work)
            result = case.run(talvero, work, extra)
            results.append((result.stdout, result.status, result.timed_out, left_in(work)))
            places.append(where.findall(result.stderr))
    return results[0] == results[1] and places[0] == places[1]


# Standard output and the trace into one file ("> log 2>&1"), each line in its place: (script,
# the lines after the start-up lines). A failure's message comes before the trace's last line.
INTERLEAVED = [
    ("beginprogram\ndisplay\none\nenddisplay\ndo\n2\ndisplay\ntwo\nenddisplay\ndoend\n"
     "endprogram\n",
     ["T.TVR:2: display", "one", "T.TVR:5: do", "T.TVR:7: display", "two", "T.TVR:10: doend",
      "T.TVR:6: 2", "T.TVR:7: display", "two", "T.TVR:10: doend", "T.TVR:11: endprogram", ""]),
    ("beginprogram\ndisplay\none\nenddisplay\ngoto\nnone:\nendprogram\n",
     ["T.TVR:2: display", "one", "T.TVR:5: goto", 'LABEL "none:" not found!',
      'T.TVR:5: error: LABEL "none:" not found!', ""]),
]


def interleaved(talvero):
    failures = 0
    for script, want in INTERLEAVED:
        with tempfile.TemporaryDirectory(prefix="talvero-trace-") as work:
            with open(os.path.join(work, "T.TVR"), "w") as f:
                f.write(script)
            with open(os.path.join(work, "log"), "wb") as log:
                subprocess.run([talvero, "--no-clear", "--trace", "T"], cwd=work, stdout=log,
                               stderr=log, stdin=subprocess.DEVNULL, timeout=60)
            with open(os.path.join(work, "log"), "rb") as log:
                got = log.read().decode("latin-1").split("\n")[5:]
        if got != want:
            failures += 1
            print("FAIL interleaved:\n--- expected\n%s\n--- got\n%s" % ("\n".join(want),
                                                                      "\n".join(got)))
    return failures


def trace_when_blocked(talvero, work, err, stderr_is_terminal):
    """Starts a traced run whose standard output, a pipe nobody reads, fills and blocks it,
    standard error on err (a file or a terminal); returns the process once it is blocked."""
    with open(os.path.join(work, "T.TVR"), "w") as f:
        f.write("beginprogram\ndo\n30000\ndisplay\n%s\nenddisplay\ndoend\nendprogram\n"
                % ("x" * 200))
    proc = subprocess.Popen([talvero, "--no-clear", "--trace", "T"], cwd=work,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=err,
                            start_new_session=True)
    select.select([proc.stdout], [], [], 30)
    time.sleep(0.5)  # the second block of output fills the pipe, and the run waits
    return proc


def buffering(talvero):
    """Trace lines are held while standard error is no terminal, and sent out when an
    interrupting signal ends the run, before a program starts and before a keyboard read; on
    a terminal each is sent at once."""
    failures = []
    if ON_WINDOWS or ON_WASM:
        print("SKIP trace buffering on %s: it needs POSIX signals, terminals and programs"
              % ("Windows" if ON_WINDOWS else "WebAssembly"))
        return 0
    with tempfile.TemporaryDirectory(prefix="talvero-trace-") as work:
        with open(os.path.join(work, "err"), "wb") as err:
            proc = trace_when_blocked(talvero, work, err, False)
        held = os.path.getsize(os.path.join(work, "err"))
        proc.send_signal(signal.SIGTERM)
        proc.communicate(timeout=30)
        with open(os.path.join(work, "err"), "rb") as f:
            lines = f.read().split(b"\n")
        if held != 0:
            failures.append("%d bytes of trace sent before the buffer filled" % held)
        if proc.returncode != -signal.SIGTERM or lines[-1] != b"" or len(lines) < 100 or \
                any(not l.startswith(b"T.TVR:") for l in lines[:-1]):
            failures.append("after SIGTERM: status %s, %d lines, ending %r" % (
                proc.returncode, len(lines), lines[-3:]))
    with tempfile.TemporaryDirectory(prefix="talvero-trace-") as work:
        leader, follower = pty.openpty()
        proc = trace_when_blocked(talvero, work, follower, True)
        os.close(follower)
        shown = b""
        while select.select([leader], [], [], 1)[0]:
            try:
                shown += os.read(leader, 65536)
            except OSError:
                break
        proc.kill()
        proc.communicate(timeout=30)
        os.close(leader)
        if b"T.TVR:4: display\r\n" not in shown or not shown.endswith(b"\r\n"):
            failures.append("on a terminal, while the run waits: %r" % shown[-200:])
    # Held lines go out before a program starts and before a keyboard read.
    with tempfile.TemporaryDirectory(prefix="talvero-trace-") as work:
        with open(os.path.join(work, "T.TVR"), "w") as f:
            f.write("beginprogram\n#p\n0\nuserinput\nname\nendprogram\n")
        with open(os.path.join(work, "#p"), "w") as f:
            f.write("#!/bin/sh\ncat err > seen\n")
        os.chmod(os.path.join(work, "#p"), 0o755)
        with open(os.path.join(work, "err"), "wb") as err:
            proc = subprocess.Popen([talvero, "--no-clear", "--trace", "T", "/keep"], cwd=work,
                                    stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                    stderr=err, start_new_session=True)
        deadline = time.monotonic() + 30
        while b"userinput" not in open(os.path.join(work, "err"), "rb").read():
            if time.monotonic() > deadline or proc.poll() is not None:
                failures.append("the userinput line is not out while the run waits for keys")
                break
            time.sleep(0.05)
        proc.communicate(b"Ada\n", timeout=30)
        with open(os.path.join(work, "seen"), "rb") as f:
            seen = f.read()
        if seen != b"T.TVR:2: #p\n":
            failures.append("the program found %r on standard error" % seen)
    for f in failures:
        print("FAIL buffering: " + f)
    return len(failures)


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
        if proc.stderr != b"missing.TVR: error: File access error.  Check spelling.\n" \
                b"talvero: no script missing: looked for missing.TVR, in any letter case\n":
            failures += 1
            print("FAIL missing script: %r" % proc.stderr)
    if ON_WINDOWS or ON_WASM:
        print("SKIP scripts changed by a program on %s: the programs are POSIX shell ones"
              % ("Windows" if ON_WINDOWS else "WebAssembly"))
    else:
        failures += check_changed_scripts(talvero)
    failures += interleaved(talvero)
    failures += buffering(talvero)
    scripts = sorted(glob.glob(os.path.join(sys.argv[2], "tests", "scripts", "**", "*.TVR"),
                               recursive=True))
    if ON_WINDOWS:
        scripts = [path for path in scripts if not load(path).windows_skip_reason()]
    if ON_WASM:
        scripts = [path for path in scripts if not load(path).wasm_skip_reason()]
    for path in scripts:
        if not same_without_trace(talvero, path):
            failures += 1
            print("FAIL %s: the run differs with --trace, or ends elsewhere" % path)
    print("%d traces, %d scripts compared, %d failed" % (len(CASES) + len(CHANGED) + len(INTERLEAVED),
                                                         len(scripts), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
