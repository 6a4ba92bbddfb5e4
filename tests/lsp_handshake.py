"""An initialize, a shutdown and an exit handed to talvero --lsp at once: the check that an
installed or packaged talvero reaches the server beside it."""
import subprocess

from frames import frame


HANDSHAKE = b"".join(frame(m) for m in (
    {"jsonrpc": "2.0", "id": 1, "method": "initialize",
     "params": {"processId": None, "rootUri": None, "capabilities": {}}},
    {"jsonrpc": "2.0", "id": 2, "method": "shutdown"},
    {"jsonrpc": "2.0", "method": "exit"}))


def serves(argv, cwd, timeout=120):
    """A failure message, or None when argv answered the initialize with its capabilities and
    ended with status 0."""
    proc = subprocess.run(argv, cwd=cwd, input=HANDSHAKE, capture_output=True, timeout=timeout)
    if proc.returncode == 0 and b'"capabilities"' in proc.stdout:
        return None
    return "%s: status %d, %r, %r" % (" ".join(argv), proc.returncode, proc.stdout[:200],
                                      proc.stderr[:200])
