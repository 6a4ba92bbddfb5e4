"""The closing lines of a test program: each failure, then "N passed, N failed"."""
import tempfile


def report(failures, passed, total):
    """Prints the failures and the count line; returns the program's exit status."""
    for f in failures:
        print("FAIL " + f)
    print("%d passed, %d failed" % (passed, total - passed))
    return 1 if failures else 0


def run_checks(checks, *args):
    """Runs each check with args (each gives a list of failures) and reports them all."""
    failures = []
    passed = 0
    for check in checks:
        found = check(*args)
        failures += found
        passed += not found
    return report(failures, passed, len(checks))


def in_folder(check, failures, prefix):
    """A check for run_checks: check(talvero, folder) in a temporary folder of its own, giving
    the failures it added to failures."""
    def run(talvero):
        start = len(failures)
        with tempfile.TemporaryDirectory(prefix=prefix) as folder:
            check(talvero, folder)
        return failures[start:]
    return run
