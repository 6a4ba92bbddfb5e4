"""Whether a talvero binary is a sanitizer build, told by running it."""
import resource
import subprocess


def sanitized(talvero):
    """True when talvero cannot start under a 64 MiB address-space limit: the sanitizers'
    runtime reserves far more, and tests of tight limits cannot run on such a build."""
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (64 << 20, 64 << 20))

    proc = subprocess.run([talvero, "--version"], capture_output=True, preexec_fn=limit,
                          stdin=subprocess.DEVNULL, timeout=60)
    return proc.returncode != 0
