#!/usr/bin/env python3
"""The language server (talvero --lsp) through a raw JSON-RPC exchange on its standard streams.

Usage: lsp_test.py TALVERO

One session: initialize, open a script, change it, and ask for definition, references,
hover, completion and document symbols; then shutdown and exit, with status 0. The script
is never run (a program it names leaves no mark), and positions count UTF-16 units. The
server is started in another folder than the document's, whose programs it finds all the
same, and its temporary folder stays empty: the editor's text is checked where it is.
"""
import json
import os
import pathlib
import subprocess
import sys
import tempfile

from frames import frame, read_frame

URI = "file:///work/MENU.TVR"
# A file without a program extension is no program on Windows.
MARK = "#mark.exe" if os.environ.get("TALVERO_TEST_SYSTEM") == "windows" else "#mark"
# Line 2 holds a character outside the BMP: two UTF-16 units.
SCRIPT = ("beginprogram\n"        # 0
          "dispaly\n"             # 1
          "goto \U0001F600\n"     # 2
          "#mark\n"               # 3
          "0\n"                   # 4
          "variable\n"            # 5
          "Answer\n"              # 6
          "yes\n"                 # 7
          "endvariable\n"         # 8
          "goto\n"                # 9
          "  End:\n"              # 10: a target, as written
          "display\n"             # 11
          "x\n"                   # 12
          "enddisplay\n"          # 13
          "end:\n"                # 14: the label both gotos land on
          "goto\n"                # 15
          "end:\n"                # 16
          "endprogram\n")
GOTO_TEXT = ("does nothing: goto works only alone on its line, with what it takes on the lines "
             "after")
class Server:
    def __init__(self, talvero, cwd, options=(), env=None, stderr=None):
        self.proc = subprocess.Popen([talvero, "--lsp", *options], cwd=cwd, env=env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=stderr)
        self.next_id = 0
        self.notifications = []

    def send(self, message):
        self.proc.stdin.write(frame(message))
        self.proc.stdin.flush()

    def receive(self):
        message = read_frame(self.proc.stdout)
        if message is None:
            raise EOFError("the server closed its output")
        return message

    def request(self, method, params):
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params})
        while True:
            message = self.receive()
            if message.get("id") == self.next_id:
                return message
            self.notifications.append(message)

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def diagnostics(self):
        while not self.notifications:
            self.notifications.append(self.receive())
        message = self.notifications.pop(0)
        assert message["method"] == "textDocument/publishDiagnostics", message
        return message["params"]


def run_parts(usage, parts, call):
    """The command line's TALVERO, and each part run by call(part, talvero, expect), a part that
    raises counted as failed; prints the failures and gives the exit status."""
    if len(sys.argv) != 2:
        raise SystemExit(usage)
    talvero = os.path.abspath(sys.argv[1])
    failures = []

    def expect(what, got, want):
        if got != want:
            failures.append("%s:\n  got  %r\n  want %r" % (what, got, want))

    for part in parts:
        try:
            call(part, talvero, expect)
        except (EOFError, OSError, KeyError, subprocess.TimeoutExpired) as e:
            failures.append("%s: %r" % (part.__name__, e))
    for f in failures:
        print("FAIL " + f)
    print("%d failed" % len(failures))
    return 1 if failures else 0


def at(line, character=0):
    return {"textDocument": {"uri": URI}, "position": {"line": line, "character": character}}


def span(line, start, end):
    return {"start": {"line": line, "character": start}, "end": {"line": line, "character": end}}


def code_page(talvero, expect):
    """With a code page the text is checked in its bytes: 130 characters of "\u00e9" are 130
    bytes in code page 437, no long line; without one they are 260 bytes of UTF-8."""
    text = "beginprogram\ndisplay\n" + "\u00e9" * 130 + "\nenddisplay\ngoto caf\u00e9\nendprogram\n"
    long_line = (span(2, 0, 130), "TVR211")
    goto = (span(4, 0, 9), "TVR208")
    for options, want in (([], [long_line, goto]), (["--codepage", "437"], [goto])):
        with tempfile.TemporaryDirectory(prefix="talvero-lsp-") as work:
            server = Server(talvero, work, options)
            server.request("initialize", {"processId": None, "capabilities": {}})
            server.notify("textDocument/didOpen", {"textDocument": {
                "uri": URI, "languageId": "talvero", "version": 1, "text": text}})
            published = server.diagnostics()["diagnostics"]
            expect("diagnostics %s" % options, [(d["range"], d["code"]) for d in published],
                   want)
            expect("message %s" % options, any("caf\u00e9" in d["message"] for d in published),
                   True)
            server.request("shutdown", None)
            server.notify("exit", None)
            server.proc.stdin.close()
            server.proc.wait(timeout=10)


def edges(talvero, expect):
    """A finding on a last line with no line feed; a header beside Content-Length; the kind of
    each symbol; characters U+0080-U+00BF in what the server sends."""
    label = "x\u0080\u0085\u00a0\u00bf:"
    with tempfile.TemporaryDirectory(prefix="talvero-lsp-") as work:
        server = Server(talvero, work)
        body = json.dumps({"jsonrpc": "2.0", "id": 1, "method": "initialize",
                           "params": {"processId": None, "capabilities": {}}}).encode()
        server.proc.stdin.write(b"Content-Length: %d\r\nContent-Type: application/vscode-jsonrpc; "
                                b"charset=utf-8\r\n\r\n" % len(body) + body)
        server.proc.stdin.flush()
        expect("framed with Content-Type", "result" in server.receive(), True)
        server.notify("textDocument/didOpen", {"textDocument": {
            "uri": URI, "languageId": "talvero", "version": 1,
            "text": "beginprogram\nstart:\nif\nvariable\nx\nequals\nvalue\n2\ngoto\n%s\nendif\n"
                    "dispaly" % label}})
        published = server.diagnostics()["diagnostics"]
        expect("findings to the last line", [(d["range"], d["code"], d["message"]) for d in published],
               [(span(4, 0, 1), "TVR233", "nothing makes x.var: no variable block or userinput of "
                 "the script writes it, the script has no # line, and its folder has no such file"),
                (span(8, 0, 4), "TVR114", 'LABEL "%s" not found!' % label),
                (span(11, 0, 7), "TVR207", '"dispaly" does nothing: did you mean display?'),
                (span(11, 0, 7), "TVR102", "ENDPROGRAM command not found!")])
        symbols = server.request("textDocument/documentSymbol", {"textDocument": {"uri": URI}})
        expect("symbol kinds", [(s["name"], s["kind"]) for s in symbols["result"]],
               [("start:", 20)])
        server.request("shutdown", None)
        server.notify("exit", None)
        server.proc.stdin.close()
        expect("exit status after the edges", server.proc.wait(timeout=10), 0)


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    talvero = os.path.abspath(sys.argv[1])
    failures = []

    def expect(what, got, want):
        if got != want:
            failures.append("%s:\n  got  %r\n  want %r" % (what, got, want))

    global URI
    with tempfile.TemporaryDirectory(prefix="talvero lsp-") as top:
        # The document's folder, with a blank in its name; the server runs one folder up.
        work = os.path.join(top, "scripts")
        temp = os.path.join(top, "temp")
        os.mkdir(work)
        os.mkdir(temp)
        URI = pathlib.Path(work, "MENU.TVR").as_uri()
        with open(os.path.join(work, MARK), "w") as f:
            f.write("#!/bin/sh\ntouch ran\n")
        os.chmod(os.path.join(work, MARK), 0o755)
        server = Server(talvero, top, env=dict(os.environ, TMPDIR=temp))
        init = server.request("initialize", {"processId": None, "rootUri": None,
                                             "capabilities": {}})
        caps = init["result"]["capabilities"]
        expect("capabilities", sorted(caps),
               sorted(["positionEncoding", "textDocumentSync", "definitionProvider",
                       "referencesProvider", "hoverProvider", "documentSymbolProvider",
                       "completionProvider",
                       "codeActionProvider", "renameProvider", "documentHighlightProvider",
                       "foldingRangeProvider", "semanticTokensProvider",
                       "workspaceSymbolProvider"]))
        server.notify("initialized", {})
        server.notify("textDocument/didOpen", {"textDocument": {
            "uri": URI, "languageId": "talvero", "version": 1, "text": SCRIPT}})
        near_miss = (span(1, 0, 7), 2, "TVR207", '"dispaly" does nothing: did you mean display?')
        published = server.diagnostics()
        expect("diagnostics on open", [(d["range"], d["severity"], d["code"], d["message"])
                                       for d in published["diagnostics"]],
               [near_miss, (span(2, 0, 7), 2, "TVR208", '"goto \U0001F600" ' + GOTO_TEXT)])
        # From a build directory the codes link to the source tree's reference (a build's
        # talvero.exe has none beside it).
        if os.environ.get("TALVERO_TEST_SYSTEM") != "windows":
            href = published["diagnostics"][0].get("codeDescription", {}).get("href", "")
            expect("code description", (href.startswith("file://"),
                                        href.endswith("/docs/language.md#tvr207-a-near-miss-of-a-keyword")),
                   (True, True))
        changed = SCRIPT.replace("goto\nend:\nendprogram", "goto\nnone:\nendprogram")
        server.notify("textDocument/didChange", {
            "textDocument": {"uri": URI, "version": 2},
            "contentChanges": [{"text": changed.replace("\U0001F600", "x")}]})
        published = server.diagnostics()
        expect("diagnostics on change", [(d["range"], d["severity"], d["code"], d["message"])
                                         for d in published["diagnostics"]],
               [near_miss, (span(2, 0, 6), 2, "TVR208", '"goto x" ' + GOTO_TEXT),
                (span(15, 0, 4), 1, "TVR114", 'LABEL "none:" not found!')])
        server.notify("textDocument/didChange", {
            "textDocument": {"uri": URI, "version": 3}, "contentChanges": [{"text": SCRIPT}]})
        server.diagnostics()
        expect("definition", server.request("textDocument/definition", at(10, 3))["result"],
               {"uri": URI, "range": span(14, 0, 4)})
        refs = server.request("textDocument/references",
                              dict(at(14), context={"includeDeclaration": False}))["result"]
        expect("references", refs, [{"uri": URI, "range": span(10, 2, 6)},
                                    {"uri": URI, "range": span(16, 0, 4)}])
        hover = server.request("textDocument/hover", at(5, 2))["result"]
        # Its section of the reference; the summary under Wine, where the reference is not found.
        expect("hover", hover and hover["contents"]["value"].startswith(
            "### variable" if os.environ.get("TALVERO_TEST_SYSTEM") != "windows"
            else "variable: "), True)
        expect("no hover on text", server.request("textDocument/hover", at(7))["result"], None)
        items = server.request("textDocument/completion", at(13))["result"]
        labels = {i["label"] for i in (items if isinstance(items, list) else items["items"])}
        expect("completion", {"display", "endprogram", "end:"} <= labels, True)
        symbols = server.request("textDocument/documentSymbol", {"textDocument": {"uri": URI}})
        expect("symbols", [(s["name"], s["location"]["range"]["start"]["line"])
                           for s in symbols["result"]], [("end:", 14)])
        expect("unknown method", "error" in server.request("talvero/unknown", {}), True)
        expect("shutdown", server.request("shutdown", None).get("result", "absent"), None)
        server.notify("exit", None)
        server.proc.stdin.close()
        expect("exit status", server.proc.wait(timeout=10), 0)
        expect("nothing ran", os.path.exists(os.path.join(work, "ran")), False)
        expect("nothing written", sorted(os.listdir(top)), ["scripts", "temp"])
        # (Under Wine the folder holds Wine's own files, and Windows has its own temporary folder.)
        if os.environ.get("TALVERO_TEST_SYSTEM") != "windows":
            expect("nothing in the temporary folder", os.listdir(temp), [])
    code_page(talvero, expect)
    edges(talvero, expect)
    for f in failures:
        print("FAIL " + f)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
