#!/usr/bin/env python3
"""Configures the project with BUILD_TESTING=OFF where GoogleTest and Python cannot be found.

Usage: no_testing_build_test.py CMAKE SOURCE_DIR

The binary must need none of the test tools: the configure succeeds, the talvero target is
there, and no test target or test is.
"""
import os
import subprocess
import sys
import tempfile

from report import report


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    cmake, source = sys.argv[1:]
    failures = []
    with tempfile.TemporaryDirectory(prefix="talvero-notest-") as build:
        proc = subprocess.run([cmake, "-S", source, "-B", build, "-DBUILD_TESTING=OFF",
                               "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                               "-DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON"],
                              capture_output=True, text=True, timeout=120)
        if proc.returncode != 0:
            failures.append("configure failed: %s" % proc.stderr)
        else:
            targets = subprocess.run([cmake, "--build", build, "--target", "help"],
                                     capture_output=True, text=True, timeout=120).stdout
            if "... talvero" not in targets.split("\n"):
                failures.append("no talvero target: %s" % targets)
            if "talvero_unit_tests" in targets:
                failures.append("the unit tests are configured")
            if os.path.exists(os.path.join(build, "CTestTestfile.cmake")):
                with open(os.path.join(build, "CTestTestfile.cmake")) as f:
                    if "add_test(" in f.read():
                        failures.append("tests are registered")
    return report(failures, 0 if failures else 1, 1)


if __name__ == "__main__":
    sys.exit(main())
