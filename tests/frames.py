"""Messages framed as the language server and the debug adapter speak them: a Content-Length
header, a blank line, then the body, JSON."""
import json


def frame(body):
    """A body (bytes, or a message to write as JSON) with its header."""
    if not isinstance(body, bytes):
        body = json.dumps(body).encode()
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


def read_frame(stream):
    """The next message read from a binary stream, or None at its end."""
    length = None
    while True:
        line = stream.readline()
        if not line:
            return None
        line = line.strip()
        if not line:
            break
        key, _, value = line.partition(b":")
        if key.lower() == b"content-length":
            length = int(value)
    return json.loads(stream.read(length))
