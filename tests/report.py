"""The closing lines of a test program: each failure, then "N passed, N failed"."""


def report(failures, passed, total):
    """Prints the failures and the count line; returns the program's exit status."""
    for f in failures:
        print("FAIL " + f)
    print("%d passed, %d failed" % (passed, total - passed))
    return 1 if failures else 0
