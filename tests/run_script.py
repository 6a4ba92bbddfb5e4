#!/usr/bin/env python3
"""Runs one talvero test script and checks the expectations written above its beginprogram line
(the keys are those of case_model.py).

Usage: run_script.py TALVERO SCRIPT.TVR
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from case_model import FOLDER_PREFIX, ON_WASM, ON_WINDOWS, CaseError, load  # noqa: E402


def header(first_argument):
    return [b"", b"Interpreting " + first_argument.encode("latin-1") + b".TVR...", b"", b""]


def output_failures(case, output):
    failures = []
    if case.header:
        lines = output.split(b"\n", 5)
        if len(lines) < 6 or not lines[0].startswith(b"T.A.L.V.E.R.O.  ") \
                or lines[1:5] != header(case.first_argument):
            failures.append("start-up lines wrong: %r" % output[:200])
        output = lines[5] if len(lines) == 6 else b""
    if output != case.expect:
        failures.append("output differs\n--- expected\n%s\n--- got\n%s" % (
            case.expect.decode("latin-1"), output.decode("latin-1")))
    return failures


def folder_failures(case, work):
    failures = []
    for name, text in case.expect_files:
        path = os.path.join(work, name)
        if not os.path.exists(path):
            failures.append("file %s missing" % name)
        else:
            with open(path, "rb") as f:
                got = f.read()
            if got != text:
                failures.append("file %s holds %r, expected %r" % (name, got, text))
    for name, mode in case.expect_modes:
        path = os.path.join(work, name)
        got = os.stat(path).st_mode & 0o7777 if os.path.exists(path) else None
        if got != mode:
            failures.append("file %s has mode %s, expected %o" % (
                name, "none" if got is None else "%o" % got, mode))
    for name in case.expect_no_files:
        if os.path.lexists(os.path.join(work, name)):
            failures.append("file %s left behind" % name)
    wanted = case.listing()
    if wanted is not None:
        left = sorted(os.listdir(work))
        if left != wanted:
            failures.append("directory holds %s, expected %s" % (left, wanted))
    return failures


def run(talvero, script_path, stack_limit=None):
    """Failures of the case; stack_limit, when given, is the most stack the run may have."""
    try:
        case = load(script_path)
    except CaseError as e:
        return ["the case cannot be read: %s" % e]
    if stack_limit is not None:
        case.stack = min(case.stack or stack_limit, stack_limit)
    with tempfile.TemporaryDirectory(prefix=FOLDER_PREFIX) as work:
        case.lay_out(work)
        result = case.run(talvero, work)
        if result.timed_out:
            return ["the run did not end within 60 seconds"]
        failures = []
        if result.status != case.status:
            failures.append("exit status %s, expected %s" % (result.status, case.status))
        if result.stderr != case.stderr:
            failures.append("standard error %r, expected %r" % (result.stderr, case.stderr))
        if result.stdout is not None:
            failures += output_failures(case, result.stdout)
        return failures + folder_failures(case, work)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    name = os.path.basename(sys.argv[2])
    if ON_WINDOWS or ON_WASM:
        try:
            case = load(sys.argv[2])
            reason = case.windows_skip_reason() if ON_WINDOWS else case.wasm_skip_reason()
        except CaseError:
            reason = None  # run() reports it
        if reason:
            print("SKIP %s on %s: %s" % (name, "Windows" if ON_WINDOWS else "WebAssembly", reason))
            return 77
    failures = run(sys.argv[1], sys.argv[2])
    if failures:
        print("FAIL %s" % name)
        for f in failures:
            print("  " + f)
        print("0 passed, 1 failed")
        return 1
    print("PASS %s" % name)
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
