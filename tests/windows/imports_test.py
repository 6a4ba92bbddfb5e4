#!/usr/bin/env python3
"""talvero.exe needs no DLL beyond those every Windows has: its runtime is linked in.

Usage: imports_test.py OBJDUMP TALVERO_EXE
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from report import report  # noqa: E402

SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "shell32.dll", "advapi32.dll", "user32.dll"}


def main():
    objdump, exe = sys.argv[1:3]
    headers = subprocess.run([objdump, "-p", exe], capture_output=True, check=True, timeout=60)
    dlls = [line.split(b":", 1)[1].strip().decode().lower()
            for line in headers.stdout.splitlines() if line.strip().startswith(b"DLL Name:")]
    failures = ["talvero.exe needs %s" % dll for dll in dlls if dll not in SYSTEM_DLLS]
    if not dlls:
        failures.append("no imported DLL found in the headers: %r" % headers.stdout[:200])
    return report(failures, 0 if failures else 1, 1)


if __name__ == "__main__":
    sys.exit(main())
