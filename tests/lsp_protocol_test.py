#!/usr/bin/env python3
"""The language server's protocol, exactly: through raw JSON-RPC with the real binary.

Usage: lsp_protocol_test.py TALVERO

Requests before initialize, the document's version in its diagnostics and an empty publish
when it closes, the editor's lines (a lone CR ends one) against the language's (only a line
feed does), references with and without the declaration and from a goto's target line, a goto
that only a jump into a block runs, notifications the server does not act on, the column
units negotiated, and changes given as ranges, several in one notification, checked once the
input pauses.
"""
import pathlib
import sys
import tempfile

from lsp_test import Server, run_parts


def span(line, start, end_line, end):
    return {"start": {"line": line, "character": start},
            "end": {"line": end_line, "character": end}}


def at(uri, line, character=0, **more):
    return dict({"textDocument": {"uri": uri},
                 "position": {"line": line, "character": character}}, **more)


def opened(server, uri, text, version=1):
    server.notify("textDocument/didOpen", {"textDocument": {
        "uri": uri, "languageId": "talvero", "version": version, "text": text}})
    return server.diagnostics()


def finish(server):
    server.request("shutdown", None)
    server.notify("exit", None)
    server.proc.stdin.close()
    return server.proc.wait(timeout=10)


def findings(published):
    return [(d["range"], d["code"]) for d in published["diagnostics"]]


def before_initialize(talvero, work, uri, expect):
    server = Server(talvero, work)
    reply = server.request("textDocument/documentSymbol", {"textDocument": {"uri": uri}})
    expect("a request before initialize", reply.get("error", {}).get("code"), -32002)
    server.notify("textDocument/didOpen", {"textDocument": {
        "uri": uri, "languageId": "talvero", "version": 1, "text": "dispaly\n"}})
    init = server.request("initialize", {"processId": None, "capabilities": {}})
    expect("initialized after it", "result" in init, True)
    expect("the document of before is not open",
           server.request("textDocument/documentSymbol",
                          {"textDocument": {"uri": uri}}).get("result"), [])
    expect("nothing published for it", server.notifications, [])
    expect("status", finish(server), 0)


def versions_and_close(talvero, work, uri, expect):
    server = Server(talvero, work)
    server.request("initialize", {"processId": None, "capabilities": {}})
    published = opened(server, uri, "beginprogram\nendprogram\n", version=7)
    expect("version on open", (published.get("version"), published["diagnostics"]), (7, []))
    server.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 8},
                                             "contentChanges": [{"text": "dispaly\n"}]})
    published = server.diagnostics()
    expect("version on change", (published.get("version"), len(published["diagnostics"]) > 0),
           (8, True))
    server.notify("textDocument/didClose", {"textDocument": {"uri": uri}})
    published = server.diagnostics()
    expect("an empty publish on close", (published["uri"], published["diagnostics"]), (uri, []))
    expect("status", finish(server), 0)


def lines(talvero, work, uri, expect):
    """A lone CR ends an editor's line, not a script line: the finding of the script's line 4
    is on the editor's line 4 (from 0), one below where the script counts it."""
    server = Server(talvero, work)
    server.request("initialize", {"processId": None, "capabilities": {}})
    text = "beginprogram\ndisplay\rmore\nenddisplay\ndispaly\nendprogram\n"
    expect("a finding after a lone CR", findings(opened(server, uri, text)),
           [(span(4, 0, 4, 7), "TVR207")])
    # A script line of two editor lines: its span runs from the one to the other.
    text = "beginprogram\n  dis\rpaly  \nendprogram\n"
    server.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 2},
                                             "contentChanges": [{"text": text}]})
    expect("a span over two editor lines", findings(server.diagnostics()),
           [(span(1, 2, 2, 4), "TVR207")])
    hover = server.request("textDocument/hover", at(uri, 2))["result"]
    expect("hover reads the script's line, its CR dropped", hover, None)
    # Below a lone CR every editor line is one past the script's: the views of the script's
    # lines are given on the editor's.
    text = ("beginprogram\ndisplay\nhi\rthere\nenddisplay\ngoto\nend:\ncommentary\nnote\n"
            "endcommentary\nend:\nendprogram\n")
    server.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 3},
                                             "contentChanges": [{"text": text}]})
    server.diagnostics()
    doc = {"textDocument": {"uri": uri}}
    folds = server.request("textDocument/foldingRange", doc)["result"]
    expect("folds after a lone CR", sorted((r["startLine"], r["endLine"]) for r in folds),
           [(1, 4), (7, 9)])
    data = server.request("textDocument/semanticTokens/full", doc)["result"]["data"]
    tokens, line = {}, 0
    for i in range(0, len(data), 5):
        line += data[i]
        tokens[line] = tuple(data[i + 1:i + 5])
    expect("tokens after a lone CR", {n: tokens.get(n) for n in (2, 3, 6, 10)},
           {2: (0, 2, 2, 0), 3: None, 6: (0, 4, 1, 0), 10: (0, 4, 1, 1)})
    expect("hover on a target after a lone CR",
           server.request("textDocument/hover", at(uri, 6))["result"]["contents"]["value"],
           "The goto lands on line 10: `end:`")
    expect("prepareRename after a lone CR",
           server.request("textDocument/prepareRename", at(uri, 10))["result"],
           {"range": span(10, 0, 10, 4), "placeholder": "end:"})
    edit = server.request("textDocument/rename", at(uri, 10, newName="fin"))["result"]
    expect("rename after a lone CR", sorted((e["range"]["start"]["line"], e["newText"])
                                            for e in edit["changes"][uri]),
           [(6, "fin:"), (10, "fin:")])
    expect("status", finish(server), 0)


def navigation(talvero, work, uri, expect):
    script = ("beginprogram\n"  # 0
              "goto\n"          # 1
              "inside:\n"       # 2: the goto's target, passed over by the search
              "display\n"       # 3
              "inside:\n"       # 4: where the goto lands, inside the block
              "goto\n"          # 5: text, which the jump makes run as a command
              "end:\n"          # 6
              "enddisplay\n"    # 7
              "end:\n"          # 8: where that goto lands
              "goto\n"          # 9
              "end:\n"          # 10
              "endprogram\n")
    server = Server(talvero, work)
    server.request("initialize", {"processId": None, "capabilities": {}})
    opened(server, uri, script)
    expect("definition of a goto a jump runs",
           server.request("textDocument/definition", at(uri, 6, 1))["result"],
           {"uri": uri, "range": span(8, 0, 8, 4)})
    without = [{"uri": uri, "range": span(6, 0, 6, 4)}, {"uri": uri, "range": span(10, 0, 10, 4)}]
    with_label = [{"uri": uri, "range": span(8, 0, 8, 4)}] + without
    for line in (8, 10):
        for declaration, want in ((False, without), (True, with_label)):
            got = server.request("textDocument/references", at(
                uri, line, context={"includeDeclaration": declaration}))["result"]
            expect("references at line %d, declaration %s" % (line, declaration), got, want)
    # Notifications the server does not act on get no answer.
    server.notify("$/cancelRequest", {"id": 1})
    server.notify("talvero/unknown", {})
    server.notify("$/setTrace", {"value": "off"})
    symbols = server.request("textDocument/documentSymbol", {"textDocument": {"uri": uri}})
    expect("nothing between", (len(symbols["result"]), server.notifications), (1, []))
    expect("status", finish(server), 0)


def encodings(talvero, work, uri, expect):
    """Columns in UTF-8 bytes where the client offers them, else in UTF-16 units: a zero-width
    character is 3 bytes, 1 unit."""
    text = "beginprogram\n\u200bdisplay\nendprogram\n"
    for offered, name, end in ((["utf-8", "utf-16"], "utf-8", 10), (["utf-32"], "utf-16", 8),
                               (None, "utf-16", 8)):
        server = Server(talvero, work)
        capabilities = {} if offered is None else {"general": {"positionEncodings": offered}}
        init = server.request("initialize", {"processId": None, "capabilities": capabilities})
        expect("encoding for %s" % offered, init["result"]["capabilities"]["positionEncoding"],
               name)
        expect("columns in %s" % name, findings(opened(server, uri, text)),
               [(span(1, 0, 1, end), "TVR213")])
        expect("status", finish(server), 0)


def incremental(talvero, work, uri, expect):
    server = Server(talvero, work)
    init = server.request("initialize", {"processId": None, "capabilities": {}})
    expect("incremental sync", init["result"]["capabilities"]["textDocumentSync"],
           {"openClose": True, "change": 2})
    opened(server, uri, "beginprogram\na\U0001F600b:\nendprogram\n")
    # A letter after a character of two UTF-16 units replaced, then lines inserted before the
    # last one, in one message: the second range is in the text the first made.
    server.notify("textDocument/didChange", {
        "textDocument": {"uri": uri, "version": 2},
        "contentChanges": [
            {"range": span(1, 3, 1, 4), "text": "c"},
            {"range": span(2, 0, 2, 0), "text": "goto\nlater:\n"}]})
    published = server.diagnostics()
    expect("ranged changes applied", (published["version"], findings(published)),
           (2, [(span(2, 0, 2, 4), "TVR114")]))
    symbols = server.request("textDocument/documentSymbol", {"textDocument": {"uri": uri}})
    expect("the label as changed", [(s["name"], s["location"]["range"]["start"]["line"])
                                    for s in symbols["result"]], [("a\U0001F600c:", 1)])
    # Changes in quick succession: the last publish is of the newest text.
    for version in range(3, 23):
        server.notify("textDocument/didChange", {
            "textDocument": {"uri": uri, "version": version},
            "contentChanges": [{"range": span(3, 0, 3, 6), "text": "late%02d" % (version % 100)}]})
    server.notify("textDocument/didChange", {
        "textDocument": {"uri": uri, "version": 23},
        "contentChanges": [{"range": span(3, 0, 3, 6), "text": "later:"},
                           {"range": span(4, 0, 4, 0), "text": "later:\n"}]})
    versions = []
    while not versions or versions[-1] != 23:
        published = server.diagnostics()
        versions.append(published["version"])
    expect("publishes in order, the newest last", versions == sorted(versions), True)
    expect("the newest text checked", findings(published), [])
    # A range past the end is taken at the end.
    server.notify("textDocument/didChange", {
        "textDocument": {"uri": uri, "version": 24},
        "contentChanges": [{"range": span(5, 0, 120, 3), "text": "dispaly\nendprogram\n"}]})
    expect("a range past the end", findings(server.diagnostics()), [(span(5, 0, 5, 7), "TVR207")])
    expect("status", finish(server), 0)


def in_a_folder(part, talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-lsp-") as work:
        part(talvero, work, pathlib.Path(work, "T.TVR").as_uri(), expect)


def main():
    return run_parts(__doc__, (before_initialize, versions_and_close, lines, navigation,
                               encodings, incremental), in_a_folder)


if __name__ == "__main__":
    sys.exit(main())
