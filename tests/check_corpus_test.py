#!/usr/bin/env python3
"""The checker finds no error in any script that runs to its end: the examples, and every test
script whose expected status is 0. Each is checked in a directory set up as its run is.

Usage: check_corpus_test.py TALVERO REPOSITORY
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_script import parse  # noqa: E402


def scripts(repo):
    for path in sorted(glob.glob(os.path.join(repo, "examples", "*.TVR"))):
        yield path, None
    for path in sorted(glob.glob(os.path.join(repo, "tests", "scripts", "**", "*.TVR"),
                                 recursive=True)):
        with open(path, "rb") as f:
            case = parse(f.read())
        if case["status"] == 0:
            yield path, case


def check(talvero, path, case):
    with tempfile.TemporaryDirectory(prefix="talvero-corpus-") as work:
        base = os.path.splitext(os.path.basename(path))[0]
        if case is None:  # an example: its directory as it is
            shutil.copytree(os.path.dirname(path), work, dirs_exist_ok=True)
            name = base
        else:
            shutil.copy(path, os.path.join(work, case["script_as"] or base + ".TVR"))
            for d in case["dirs"]:
                os.makedirs(os.path.join(work, d), exist_ok=True)
            for file_name, text, runnable in case["files"]:
                with open(os.path.join(work, file_name), "wb") as f:
                    f.write(text)
                if runnable:
                    os.chmod(os.path.join(work, file_name), 0o755)
            name = case["name"] if case["name"] is not None else base
        proc = subprocess.run([talvero, "--check", name], cwd=work, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=60)
        errors = [l for l in proc.stdout.decode("latin-1").splitlines() if ": error: " in l]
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
    print("%d scripts checked, %d failed" % (checked, failures))
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
