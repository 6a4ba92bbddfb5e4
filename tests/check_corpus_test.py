#!/usr/bin/env python3
"""The checker finds no error in any script that runs to its end: the examples, and every test
script whose expected status is 0. Each is checked in a directory set up as its run is. And the
other way round: every test script in which the checker finds an error fails when it is run,
at that error's line or before it, as its trace shows.

Usage: check_corpus_test.py TALVERO REPOSITORY

Against a Windows build (TALVERO_TEST_SYSTEM=windows) or the WebAssembly build
(TALVERO_TEST_SYSTEM=wasm) the scripts whose case cannot run there are left out, as
run_script.py skips them.
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from case_model import FOLDER_PREFIX, ON_WASM, ON_WINDOWS, load  # noqa: E402


def traced_failure(talvero, work, case):
    """The line of the error that ends the traced run, or None when the run ends well."""
    result = case.run(talvero, work, ("--trace",))
    last = result.stderr.decode("latin-1").splitlines()[-1:]
    if result.status != 1 or not last or ": error: " not in last[0]:
        return None
    return int(last[0].split(":")[1]) if last[0].split(":")[1].isdigit() else 0


def scripts(repo, wanted=0):
    examples = glob.glob(os.path.join(repo, "examples", "*.TVR")) if wanted == 0 else []
    for path in sorted(examples):
        yield path, None
    for path in sorted(glob.glob(os.path.join(repo, "tests", "scripts", "**", "*.TVR"),
                                 recursive=True)):
        case = load(path)
        if case.status == wanted and not skipped_here(case):
            yield path, case


# Hints that a script which runs to its end never gets: each describes a run that fails or
# never ends.
NEVER_ON_CLEAN = re.compile(r"\[TVR23[0-3]\]$")


def skipped_here(case):
    return (ON_WINDOWS and case.windows_skip_reason()) or (ON_WASM and case.wasm_skip_reason())


def check(talvero, path, case, run_too=False):
    """The checker on a script in its folder, with the options and environment of its run."""
    with tempfile.TemporaryDirectory(prefix=FOLDER_PREFIX) as work:
        if case is None:  # an example: its directory as it is
            shutil.copytree(os.path.dirname(path), work, dirs_exist_ok=True)
            argv = [talvero, "--check", os.path.splitext(os.path.basename(path))[0]]
            env = None
        else:
            case.lay_out(work)
            # Only the options and the name: under --check a further argument is a script.
            argv = [talvero, "--check"] + case.options + ([] if case.no_args else [case.first_argument])
            env = case.environment()
        proc = subprocess.run(argv, cwd=work, capture_output=True, env=env,
                              stdin=subprocess.DEVNULL, timeout=60)
        errors = [l for l in proc.stdout.decode("latin-1").splitlines()
                  if ": error: " in l or (not run_too and NEVER_ON_CLEAN.search(l))]
        if run_too and errors:
            return traced_failure(talvero, work, case), errors
        return proc.returncode, errors, proc.stdout.decode("latin-1").splitlines()[-1:]


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    talvero = os.path.abspath(sys.argv[1])
    failures = checked = 0
    for path, case in scripts(sys.argv[2]):
        status, errors, last = check(talvero, path, case)
        checked += 1
        if status != 0 or errors:
            failures += 1
            print("FAIL %s: status %d\n  %s" % (path, status, "\n  ".join(errors or last)))
    for path, case in scripts(sys.argv[2], wanted=1):
        if case.no_args:
            continue
        result = check(talvero, path, case, run_too=True)
        if len(result) == 3:
            continue  # no error found: the failure depends on files or on the run's path
        failed_at, errors = result
        checked += 1
        first = int(errors[0].split(":")[1])
        # The end of the script is reported at the last command, which every run that reads on
        # to the end passes: such a run fails later, at the last line.
        past_end = "ENDPROGRAM command not found!" in errors[0]
        if failed_at is None or (failed_at > first and not past_end):
            failures += 1
            print("FAIL %s: the checker reports\n  %s\nbut the run fails at %s" % (
                path, errors[0], failed_at))
    print("%d scripts checked, %d failed" % (checked, failures))
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
