#!/usr/bin/env python3
"""The language server (talvero --lsp) under bad input and a hostile machine, through raw
JSON-RPC with the real binary.

Usage: lsp_hostile_test.py TALVERO

Messages of the wrong shape get the protocol's errors and the server serves on; positions
outside the document answer null or an empty list; requests after shutdown are refused; a
message over the size limit is skipped and answered; a failed write ends the server with its
reason; a check that cannot run is said, never published as clean; a signal leaves nothing in
the temporary folder.
"""
import json
import os
import pathlib
import resource
import signal
import subprocess
import sys
import tempfile

from frames import frame
from lsp_test import Server, run_parts
from sanitized import sanitized

SCRIPT = "beginprogram\nstart:\ndisplay\nhi\nenddisplay\ngoto\nstart:\nendprogram\n"

# Each malformed message, and the error code of its answer (None: a notification, ignored
# with a line on standard error).
SHAPES = [
    ({"jsonrpc": "2.0", "method": "textDocument/didOpen"}, None),
    ({"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": []}, None),
    ({"jsonrpc": "2.0", "method": "textDocument/didClose", "params": {}}, None),
    ({"jsonrpc": "2.0", "method": "textDocument/didOpen",
      "params": {"textDocument": {"uri": 5, "text": "x"}}}, None),
    ({"jsonrpc": "2.0", "method": "textDocument/didOpen",
      "params": {"textDocument": "file:///x.TVR"}}, None),
    ({"jsonrpc": "2.0", "method": "textDocument/didChange",
      "params": {"textDocument": {"uri": "file:///x.TVR"}, "contentChanges": 5}}, None),
    ({"jsonrpc": "2.0", "method": "textDocument/didChange",
      "params": {"textDocument": {"uri": "file:///x.TVR"}, "contentChanges": [5]}}, None),
    ({"jsonrpc": "2.0", "method": 5}, None),
    ({"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": 7}, None),
    ({"jsonrpc": "2.0", "id": 1000, "method": 5}, -32600),
    ({"jsonrpc": "2.0", "id": 1001, "method": "textDocument/definition",
      "params": {"textDocument": "x", "position": {"line": 0, "character": 0}}}, -32602),
    ({"jsonrpc": "2.0", "id": 1002, "method": "textDocument/hover",
      "params": {"textDocument": None, "position": {"line": 0, "character": 0}}}, -32602),
    ({"jsonrpc": "2.0", "id": 1003, "method": "textDocument/hover",
      "params": {"textDocument": {"uri": "DOC"}, "position": "here"}}, -32602),
    ({"jsonrpc": "2.0", "id": 1004, "method": "textDocument/references",
      "params": {"textDocument": {"uri": "DOC"}, "position": None}}, -32602),
    ({"jsonrpc": "2.0", "id": 1005, "method": "textDocument/documentSymbol", "params": 5},
     -32602),
    ({"jsonrpc": "2.0", "id": 1006, "method": "textDocument/hover",
      "params": {"textDocument": {"uri": "DOC"}, "position": {"line": "0", "character": 0}}},
     -32602),
    ({"jsonrpc": "2.0", "id": 1007, "method": "talvero/unknown", "params": {}}, -32601),
]
# Messages that are no request nor notification: answered with id null.
NOT_MESSAGES = [[1, 2], 42, "text", {"jsonrpc": "2.0", "id": {"a": 1}, "method": "shutdown"},
                {"jsonrpc": "2.0"}]
# Line numbers that name no line of the document.
OUTSIDE = [4294967296, 2147483647, 18446744073709551615, 1e300, -1, 1.5, 8, 9]


def started(talvero, work, **kwargs):
    server = Server(talvero, work, **kwargs)
    server.request("initialize", {"processId": None, "capabilities": {}})
    return server


def open_script(server, uri, text=SCRIPT):
    server.notify("textDocument/didOpen", {"textDocument": {
        "uri": uri, "languageId": "talvero", "version": 1, "text": text}})


def finish(server):
    server.request("shutdown", None)
    server.notify("exit", None)
    server.proc.stdin.close()
    return server.proc.wait(timeout=10)


def shapes(talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-lsp-") as work:
        uri = pathlib.Path(work, "T.TVR").as_uri()
        server = Server(talvero, work, stderr=subprocess.PIPE)
        server.request("initialize", {"processId": None, "capabilities": {}})
        open_script(server, uri)
        server.diagnostics()
        for message, code in SHAPES + [(m, "id null") for m in NOT_MESSAGES]:
            text = json.dumps(message).replace('"DOC"', json.dumps(uri))
            server.send(json.loads(text))
            if code is not None:
                reply = server.receive()
                want_id = None if code == "id null" else message["id"]
                expect("answer to %s" % text, (reply.get("id"), reply.get("error", {}).get("code")),
                       (want_id, -32600 if code == "id null" else code))
            # Still serving, and nothing else was sent meanwhile.
            symbols = server.request("textDocument/documentSymbol", {"textDocument": {"uri": uri}})
            expect("serving after %s" % text, (symbols.get("result"), server.notifications),
                   ([{"name": "start:", "kind": 20, "location": {
                       "uri": uri, "range": {"start": {"line": 1, "character": 0},
                                             "end": {"line": 1, "character": 6}}}}], []))
        server.proc.stdin.write(b"Content-Length: 5\r\n\r\n{nope")
        server.proc.stdin.flush()
        expect("not JSON", server.receive().get("error", {}).get("code"), -32700)
        expect("status", finish(server), 0)
        logged = server.proc.stderr.read().decode().splitlines()
        ignored = sum(1 for code in SHAPES if code[1] is None)
        expect("a line for each notification ignored",
               (len(logged), all(l.startswith("talvero: language server: ignored ") for l in logged)),
               (ignored, True))


def positions(talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-lsp-") as work:
        uri = pathlib.Path(work, "T.TVR").as_uri()
        server = started(talvero, work)
        open_script(server, uri)
        server.diagnostics()
        for line in OUTSIDE:
            at = {"textDocument": {"uri": uri}, "position": {"line": line, "character": 0}}
            for method, nothing in (("textDocument/definition", None),
                                    ("textDocument/hover", None),
                                    ("textDocument/references", [])):
                params = dict(at, context={"includeDeclaration": False})
                expect("%s at line %r" % (method, line),
                       server.request(method, params).get("result", "absent"), nothing)
        expect("status", finish(server), 0)


def after_shutdown(talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-lsp-") as work:
        uri = pathlib.Path(work, "T.TVR").as_uri()
        server = started(talvero, work)
        open_script(server, uri)
        server.diagnostics()
        expect("shutdown", server.request("shutdown", None).get("result", "absent"), None)
        reply = server.request("textDocument/documentSymbol", {"textDocument": {"uri": uri}})
        expect("a request after shutdown", reply.get("error", {}).get("code"), -32600)
        server.notify("exit", None)
        server.proc.stdin.close()
        expect("exit after shutdown", server.proc.wait(timeout=10), 0)
        server = started(talvero, work)
        server.notify("exit", None)
        server.proc.stdin.close()
        expect("exit without shutdown", server.proc.wait(timeout=10), 1)


def oversized(talvero, expect):
    """A body over 64 MiB is skipped and answered; a frame that cannot be read on ends the
    server with a line saying why."""
    with tempfile.TemporaryDirectory(prefix="talvero-lsp-") as work:
        server = started(talvero, work, stderr=subprocess.PIPE)
        size = (64 << 20) + 1
        server.proc.stdin.write(b"Content-Length: %d\r\n\r\n" % size)
        block = b" " * (1 << 20)
        for _ in range(64):
            server.proc.stdin.write(block)
        server.proc.stdin.write(b" ")
        server.proc.stdin.flush()
        reply = server.receive()
        expect("answer to a message too large", (reply.get("id"), reply["error"]["code"]),
               (None, -32600))
        expect("serving after it", "result" in server.request("initialize", {}), True)
        expect("status", finish(server), 0)
        expect("said", server.proc.stderr.read().decode(),
               "talvero: language server: skipped a message of %d bytes, over the limit of "
               "%d\n" % (size, 64 << 20))
    for frame, why in ((b"X-Long: " + b"x" * 2000 + b"\r\n\r\n", "a header line longer than 1024 bytes"),
                       (b"Content-Length: many\r\n\r\n{}",
                        'a Content-Length header without a length: "Content-Length: many"'),
                       (b"Content-Length: 100\r\n\r\n{}", "the input ended inside a message")):
        with tempfile.TemporaryDirectory(prefix="talvero-lsp-") as work:
            proc = subprocess.run([talvero, "--lsp"], cwd=work, input=frame, capture_output=True,
                                  timeout=10)
            expect("broken frame %r" % frame[:30], (proc.returncode, proc.stdout, proc.stderr.decode()),
                   (1, b"", "talvero: language server: cannot read on: %s\n" % why))


def write_failure(talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-lsp-") as work:
        initialize = {"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {}}
        with open("/dev/full", "wb") as full:
            proc = subprocess.run([talvero, "--lsp"], cwd=work, stdout=full, stderr=subprocess.PIPE,
                                  input=frame(initialize), timeout=10)
        expect("a failed write", (proc.returncode, proc.stderr.decode()),
               (1, "talvero: error writing standard output: No space left on device\n"))


def unchecked(talvero, expect):
    """With no descriptor left, a # program cannot be looked for: the check has no verdict,
    and the server says so instead of publishing a clean bill."""
    if sanitized(talvero):
        # UndefinedBehaviorSanitizer's own checks need descriptors (a pipe) the limit refuses.
        print("SKIP unchecked: the sanitizers need descriptors of their own")
        return
    with tempfile.TemporaryDirectory(prefix="talvero-lsp-") as work:
        uri = pathlib.Path(work, "T.TVR").as_uri()
        server = started(talvero, work, stderr=subprocess.PIPE)
        resource.prlimit(server.proc.pid, resource.RLIMIT_NOFILE, (3, 3))
        open_script(server, uri, "beginprogram\n#tool\n0\nendprogram\n")
        message = server.receive()
        expect("said, not published", (message.get("method"), message["params"]["type"]),
               ("window/showMessage", 1))
        why = ('cannot check %s: no descriptor or memory left to look for program file "#tool"'
               % uri)
        expect("the message", message["params"]["message"], "talvero " + why)
        expect("status", finish(server), 0)
        expect("nothing published", server.notifications, [])
        expect("on standard error", server.proc.stderr.read().decode(),
               "talvero: language server: %s\n" % why)


def signals(talvero, expect):
    for sig in (signal.SIGTERM, signal.SIGHUP):
        with tempfile.TemporaryDirectory(prefix="talvero-lsp-") as top:
            temp = os.path.join(top, "temp")
            os.mkdir(temp)
            server = started(talvero, top, env=dict(os.environ, TMPDIR=temp))
            open_script(server, pathlib.Path(top, "T.TVR").as_uri())
            server.diagnostics()
            server.proc.send_signal(sig)
            expect("ended by %s" % sig.name, server.proc.wait(timeout=10), -sig)
            expect("nothing left after %s" % sig.name, (os.listdir(top), os.listdir(temp)),
                   (["temp"], []))


def main():
    return run_parts(__doc__, (shapes, positions, after_shutdown, oversized, write_failure,
                               unchecked, signals),
                     lambda part, talvero, expect: part(talvero, expect))


if __name__ == "__main__":
    sys.exit(main())
