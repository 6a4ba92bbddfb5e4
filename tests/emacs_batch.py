"""Emacs in batch mode as a real client of talvero: runs one of the tests' Emacs Lisp clients
on a script in a folder of its own and compares what it prints, a line each."""
import os
import shutil
import subprocess
import tempfile

from report import report


def run_client(talvero, client, script_name, script, want, package):
    """The test's status: 77 (skipped) without Emacs or the Debian package its client loads."""
    if shutil.which("emacs") is None or not os.path.isdir("/usr/share/emacs/site-lisp/elpa"):
        print("SKIP: no Emacs with Debian's elpa packages")
        return 77
    client = os.path.join(os.path.dirname(os.path.abspath(__file__)), client)
    with tempfile.TemporaryDirectory(prefix="talvero-emacs-") as work:
        with open(os.path.join(work, script_name), "w") as f:
            f.write(script)
        proc = subprocess.run(["emacs", "-Q", "--batch", "-l", client], cwd=work,
                              env=dict(os.environ, TALVERO=os.path.abspath(talvero), HOME=work),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        lines = proc.stdout.decode("utf-8", "replace").splitlines()
        if "Cannot open load file" in proc.stderr.decode("utf-8", "replace"):
            print("SKIP: %s is not installed" % package)
            return 77
    failures = []
    if lines != want or proc.returncode != 0:
        failures.append("status %d\n--- expected\n%s\n--- got\n%s\n--- stderr\n%s" % (
            proc.returncode, "\n".join(want), "\n".join(lines),
            proc.stderr.decode("utf-8", "replace")[-2000:]))
    return report(failures, 0 if failures else 1, 1)
