#!/usr/bin/env python3
"""Runs every example of examples/ as a user would, with fed input, and compares its whole output.

Usage: examples_test.py TALVERO EXAMPLES_DIR EXPECTED_DIR

Each row runs in a fresh copy of EXAMPLES_DIR, with no controlling terminal (so nothing is
cleared), and must end with status 0, nothing on standard error, standard output exactly as
EXPECTED_DIR/<expected> holds it, and no file left behind. An example run "directly" is started
as ./NAME.TVR by its #! line, with talvero's directory first on PATH; one run "codepage CP" is
started with --codepage CP under a UTF-8 locale.

Against a Windows build (TALVERO_TEST_SYSTEM=windows) the examples are laid out as the Windows
package has them, with the helpers of examples/windows/ in place of the POSIX ones; what those
batch files write ends its lines with CR LF, which counts as LF, and the banner names the
Windows edition. The rows started by a #! line
or under a POSIX locale are skipped there.

Against the WebAssembly build (TALVERO_TEST_SYSTEM=wasm) the helpers are the JavaScript ones
of examples/wasm/, which the command under test registers; the banner names the WebAssembly
edition, and the row started by a #! line is skipped (the page starts no file). Its screen is
UTF-8 always, as the row with a code page asks.
"""
import os
import shutil
import subprocess
import sys
import tempfile

from report import report

ON_WINDOWS = os.environ.get("TALVERO_TEST_SYSTEM") == "windows"
ON_WASM = os.environ.get("TALVERO_TEST_SYSTEM") == "wasm"
POSIX_HELPERS = ("#greet", "#tally")

# (example, how it is started, standard input, file of the expected output)
CASES = [
    ("tour", "talvero", b"Ada\n", "tour.out"),
    ("choose", "talvero", b"1\n2\nx\nQ\n", "choose.out"),
    ("choose", "talvero", b"1\n", "choose_input_ends.out"),
    ("report", "talvero", b"", "report.out"),
    ("hello", "directly", b"", "hello.out"),
    ("dosmenu", "codepage 437", "1\n\né\n\nq\n".encode("utf-8"), "dosmenu.out"),
    # Every example ends on an empty answer and at the end of its input.
    ("tour", "talvero", b"", "tour_no_input.out"),
    ("choose", "talvero", b"", "choose_no_input.out"),
    ("dosmenu", "codepage 437", b"", "dosmenu_no_input.out"),
    ("dosmenu", "codepage 437", b"\n", "dosmenu_no_input.out"),
]


# The helper programs of the examples are what users copy: a script hands them values holding
# the characters that cmd or a shell would act on, match or split at, and they must show each
# value as it is, run nothing else and write no other file. (script, files laid out, output)
HOSTILE_VALUES = (
    "beginprogram\n#greet\n7\nWorld\nvariable\nguest\n*\nwhat?\nHello!\na|b (c)\n"
    "variable\nlead\n#tally\n2\nweek\nvariable\nlabel\n#tally\n2\nweek\n=x;\n"
    "#greet\n0\nendprogram\n",
    {"guest.var": b"Q&A >x.txt\r\n", "lead.var": b"  ^lead\ttab;=\r\n",
     "label.var": b"Q&A >y.txt (!x!) ^\r\n"},
    b"greet received 7 parameter(s):\n  Hello, world!\n  Hello, Q&A >x.txt!\n  Hello, *!\n"
    b"  Hello, what?!\n  Hello, hello!!\n  Hello, a|b (c)!\n  Hello,   ^lead\ttab;=!\n"
    b"Q&A >y.txt (!x!) ^ 1:\n=x; 2:\ngreet received 0 parameter(s):\n"
    b"\n\nDeleting any .VAR/.RET files...\n")


def run_hostile(talvero, examples, failures):
    label = "the helpers given values a shell or cmd would act on"
    script, files, shown = HOSTILE_VALUES
    with tempfile.TemporaryDirectory(prefix="talvero-example-") as work:
        shutil.copytree(examples, work, dirs_exist_ok=True, symlinks=True)
        if ON_WINDOWS:
            lay_out_for_windows(work)
        fresh = sorted(os.listdir(work))
        with open(os.path.join(work, "T.TVR"), "w") as f:
            f.write(script)
        for name, text in files.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(text)
        proc = subprocess.run([talvero, "T"], cwd=work, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60, start_new_session=True)
        out = proc.stdout.replace(b"\r\n", b"\n")
        start = out.find(b"\n\n\n") + 3  # after the banner and the "Interpreting" line
        if proc.returncode != 0 or proc.stderr or out[start:] != shown:
            failures.append("%s: status %d, error %r, output:\n%s" % (
                label, proc.returncode, proc.stderr, out[start:].decode("latin-1")))
        left = sorted(set(os.listdir(work)) - set(files) - {"T.TVR"})
        if left != fresh:
            failures.append("%s: files left behind: %s" % (label, left))


def run(talvero, examples, case):
    name, how, stdin, _ = case
    with tempfile.TemporaryDirectory(prefix="talvero-example-") as work:
        shutil.copytree(examples, work, dirs_exist_ok=True, symlinks=True)
        if ON_WINDOWS:
            lay_out_for_windows(work)
        env = dict(os.environ)
        env.pop("TALVERO_CODEPAGE", None)
        if how == "directly":
            command = ["./%s.TVR" % name]
            env["PATH"] = os.path.dirname(talvero) + os.pathsep + env.get("PATH", "")
        elif how.startswith("codepage "):
            command = [talvero, "--codepage", how.split()[1], name]
            env["LC_ALL"] = "C.UTF-8"
        else:
            command = [talvero, name]
        # An example that loops once its input ends writes without end: bounded here.
        proc = subprocess.run(command, cwd=work, input=stdin, capture_output=True, env=env,
                              timeout=20, start_new_session=True)
        return proc, sorted(os.listdir(work))


def lay_out_for_windows(work):
    """The examples folder of the Windows package: its helpers in place of the POSIX ones."""
    for name in POSIX_HELPERS:
        os.remove(os.path.join(work, name))
    windows = os.path.join(work, "windows")
    for name in os.listdir(windows):
        shutil.move(os.path.join(windows, name), work)
    os.rmdir(windows)


def shipped_files(examples):
    """The files of a fresh copy of the examples, as run() lays it out."""
    with tempfile.TemporaryDirectory(prefix="talvero-example-") as work:
        shutil.copytree(examples, work, dirs_exist_ok=True, symlinks=True)
        if ON_WINDOWS:
            lay_out_for_windows(work)
        return sorted(os.listdir(work))


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    talvero, examples, expected_dir = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
    failures = []
    passed = 0
    shipped = sorted(f[:-4] for f in os.listdir(examples) if f.lower().endswith(".tvr"))
    untested = sorted(set(shipped) - {case[0] for case in CASES})
    if untested:
        failures.append("examples without a case: %s" % untested)
    unended = sorted(set(shipped) - {case[0] for case in CASES if case[2] == b""})
    if unended:
        failures.append("examples without a case of empty input: %s" % unended)
    fresh = shipped_files(examples)
    cases = CASES
    if ON_WINDOWS:
        cases = [case for case in CASES if case[1] == "talvero"]
        for case in CASES:
            if case[1] != "talvero":
                print("SKIP %s (%s) on Windows: needs a #! line or a POSIX locale" % case[:2])
    if ON_WASM:
        cases = [case for case in CASES if case[1] != "directly"]
        for case in CASES:
            if case[1] == "directly":
                print("SKIP %s (%s) on WebAssembly: the page starts no file by its #! line"
                      % case[:2])
    for case in cases:
        label = "%s (%s, input %r)" % (case[0], case[1], case[2])
        with open(os.path.join(expected_dir, case[3]), "rb") as f:
            wanted = f.read()
        proc, left = run(talvero, examples, case)
        if ON_WINDOWS:
            proc.stdout = proc.stdout.replace(b"\r\n", b"\n")
            wanted = wanted.replace(b"POSIX edition", b"Windows edition", 1)
        if ON_WASM:
            wanted = wanted.replace(b"POSIX edition", b"WebAssembly edition", 1)
        before = len(failures)
        if proc.returncode != 0:
            failures.append("%s: exit status %d" % (label, proc.returncode))
        if proc.stderr:
            failures.append("%s: standard error %r" % (label, proc.stderr))
        if proc.stdout != wanted:
            failures.append("%s: output differs from %s:\n%s" % (
                label, case[3], proc.stdout.decode("latin-1")))
        if left != fresh:
            failures.append("%s: files left behind: %s" % (label, left))
        passed += 1 if len(failures) == before else 0
    before = len(failures)
    run_hostile(talvero, examples, failures)
    passed += 1 if len(failures) == before else 0
    return report(failures, passed,
                  len(cases) + 1 + (1 if untested else 0) + (1 if unended else 0))


if __name__ == "__main__":
    sys.exit(main())
