"""The closing lines of a test program: each failure, then "N passed, N failed"."""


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
