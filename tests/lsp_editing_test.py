#!/usr/bin/env python3
"""The language server's editing requests through a raw JSON-RPC exchange: code actions,
rename, folding, semantic tokens, highlights, workspace symbols, completion and hover.

Usage: lsp_editing_test.py TALVERO

Each case opens a script, asks for the code actions of a finding's line, makes the edit of one
in the text as an editor would, and sends the text back: the finding is gone, and nothing
else changed.
"""
import os
import pathlib
import sys

from lsp_test import Server
from report import in_folder as in_own_folder, run_checks

failures = []
# A file without a program extension is no program on Windows.
PROGRAM = "prog.exe" if os.environ.get("TALVERO_TEST_SYSTEM") == "windows" else "prog"


def expect(what, got, want):
    if got != want:
        failures.append("%s:\n  got  %r\n  want %r" % (what, got, want))


def offset(text, position):
    """The index in text of a protocol position (the texts here are ASCII)."""
    lines = text.split("\n")
    return sum(len(l) + 1 for l in lines[:position["line"]]) + position["character"]


def apply_edit(text, edit, uri):
    changes = sorted(edit["changes"][uri], key=lambda e: offset(text, e["range"]["start"]),
                     reverse=True)
    for e in changes:
        start, end = offset(text, e["range"]["start"]), offset(text, e["range"]["end"])
        text = text[:start] + e["newText"] + text[end:]
    return text


class Session:
    def __init__(self, talvero, folder):
        self.server = Server(talvero, folder)
        self.uri = pathlib.Path(folder, "FIX.TVR").as_uri()
        self.version = 1
        self.capabilities = self.server.request(
            "initialize", {"processId": None, "capabilities": {}})["result"]["capabilities"]

    def open(self, text):
        self.text = text
        self.server.notify("textDocument/didOpen", {"textDocument": {
            "uri": self.uri, "languageId": "talvero", "version": 1, "text": text}})
        return self.server.diagnostics()["diagnostics"]

    def change(self, text):
        self.text = text
        self.version += 1
        self.server.notify("textDocument/didChange", {
            "textDocument": {"uri": self.uri, "version": self.version},
            "contentChanges": [{"text": text}]})
        return self.server.diagnostics()["diagnostics"]

    def actions(self, diagnostic):
        return self.server.request("textDocument/codeAction", {
            "textDocument": {"uri": self.uri}, "range": diagnostic["range"],
            "context": {"diagnostics": [diagnostic]}})["result"]

    def close(self):
        self.server.request("shutdown", None)
        self.server.notify("exit", None)
        self.server.proc.stdin.close()
        return self.server.proc.wait(timeout=10)


# (what, script, the finding's code, the action's title, sure, the script after the action)
QUICK_FIXES = [
    ("did-you-mean keyword", "beginprogram\n  dispaly\nhi\nenddisplay\nendprogram\n", "TVR207",
     "Change to display", True, "beginprogram\n  display\nhi\nenddisplay\nendprogram\n"),
    ("did-you-mean label", "beginprogram\ngoto\n\tStart\nstart:\nendprogram\n", "TVR114",
     "Change to start:", True, "beginprogram\ngoto\n\tstart:\nstart:\nendprogram\n"),
    ("capitalised literal",
     "beginprogram\nvariable\nx\nyes\nendvariable\nif\nvariable\nx\nequals\nvalue\n Yes\n"
     "endif\nendprogram\n", "TVR216", "Write yes in lower case", True,
     "beginprogram\nvariable\nx\nyes\nendvariable\nif\nvariable\nx\nequals\nvalue\n yes\n"
     "endif\nendprogram\n"),
    ("capitalised end line", "beginprogram\ndisplay\nhi\nEndDisplay\nenddisplay\nendprogram\n",
     "TVR201", "Change to enddisplay", True,
     "beginprogram\ndisplay\nhi\nenddisplay\nenddisplay\nendprogram\n"),
    ("goto and its target on one line", "beginprogram\n  goto start:\nx\nstart:\nendprogram\n",
     "TVR208", "Put the target start: on a line of its own", True,
     "beginprogram\n  goto\n  start:\nx\nstart:\nendprogram\n"),
    ("missing endprogram, a fix never sure", "beginprogram\ndisplay\nhi\nenddisplay\n", "TVR102",
     "Add endprogram at the end", False, "beginprogram\ndisplay\nhi\nenddisplay\nendprogram\n"),
    ("block without its end line", "beginprogram\ndisplay\nhi", "TVR103",
     "Add enddisplay at the end", False, "beginprogram\ndisplay\nhi\nenddisplay"),
]

# (what, script, code): "Silence CODE here" silences it, and nothing else is found.
SILENCED = [
    ("a command's finding", "beginprogram\n  dispaly\nendprogram\n", "TVR207"),
    ("a finding on a block's line", "beginprogram\n display\nhi\nENDDISPLAY\nenddisplay\n"
     "endprogram\n", "TVR201"),
    ("the program's start", "beginprogram\n", "TVR102"),
    ("a script without beginprogram", "display\n", "TVR101"),
]


def code_actions(talvero, folder):
    session = Session(talvero, folder)
    for what, script, code, title, sure, fixed in QUICK_FIXES:
        found = [d for d in session.open(script) if d["code"] == code]
        expect(what + ": the finding", len(found), 1)
        if not found:
            continue
        actions = session.actions(found[0])
        chosen = [a for a in actions if a["title"] == title]
        expect(what + ": titles", [a["title"] for a in actions],
               [title, "Silence %s here" % code])
        if not chosen:
            continue
        action = chosen[0]
        expect(what + ": kind", action["kind"], "quickfix")
        expect(what + ": preferred", action.get("isPreferred", False), sure)
        expect(what + ": its diagnostic", action["diagnostics"], [found[0]])
        text = apply_edit(script, action["edit"], session.uri)
        expect(what + ": the text after it", text, fixed)
        after = session.change(text)
        expect(what + ": mended", [d for d in after if d["code"] == code], [])
    for what, script, code in SILENCED:
        before = session.open(script)
        found = [d for d in before if d["code"] == code]
        expect(what + ": the finding", len(found), 1)
        if not found:
            continue
        silence = [a for a in session.actions(found[0]) if a["title"] == "Silence %s here" % code]
        expect(what + ": a silencing action", len(silence), 1)
        if not silence:
            continue
        text = apply_edit(script, silence[0]["edit"], session.uri)
        after = session.change(text)
        expect(what + ": silenced, nothing else found (%r)" % text,
               [d["code"] for d in after], [d["code"] for d in before if d["code"] != code])
    request = session.server.request
    doc = {"uri": session.uri}
    malformed = request("textDocument/codeAction", {
        "textDocument": doc, "range": {"start": {"line": "x"}, "end": {"line": 1.5}}})
    expect("a range of no positions: invalid params", malformed.get("error", {}).get("code"), -32602)
    odd = request("textDocument/codeAction", {
        "textDocument": doc,
        "range": {"start": {"line": 0, "character": 0}, "end": {"line": 0, "character": 0}},
        "context": {"diagnostics": [7, {"code": 5, "range": {"start": {"line": "a"}}}]}})
    expect("diagnostics of the wrong shape are passed over", odd.get("result"), [])
    expect("a new name that is no string: invalid params", request("textDocument/rename", {
        "textDocument": doc, "position": {"line": 0, "character": 0}, "newName": 5
    }).get("error", {}).get("code"), -32602)
    expect("no action on a clean line", session.server.request("textDocument/codeAction", {
        "textDocument": {"uri": session.uri},
        "range": {"start": {"line": 0, "character": 0}, "end": {"line": 0, "character": 0}},
        "context": {"diagnostics": []}})["result"], [])
    expect("exit status", session.close(), 0)


def at(session, line, character=0, **more):
    return dict({"textDocument": {"uri": session.uri},
                 "position": {"line": line, "character": character}}, **more)


# Lines: 0 beginprogram, 1 goto, 2 "  Start:", 3 display, 4 hi, 5 enddisplay, 6 start:,
# 7 variable, 8 Answer, 9 yes, 10 endvariable, 11 if, 12 variable, 13 answer, 14 equals,
# 15 value, 16 yes, 17 do, 18 2, 19 doend, 20 endif, 21 goto, 22 start:, 23 later:, 24 commentary,
# 25 note, 26 endcommentary, 27 #prog, 28 0, 29 viewvariable, 30 ANSWER, 31 endprogram
NAVIGATION = ("beginprogram\ngoto\n  Start:\ndisplay\nhi\nenddisplay\nstart:\nvariable\nAnswer\n"
              "yes\nendvariable\nif\nvariable\nanswer\nequals\nvalue\nyes\ndo\n2\ndoend\nendif\n"
              "goto\nstart:\nlater:\ncommentary\nnote\nendcommentary\n#prog\n0\nviewvariable\n"
              "ANSWER\nendprogram\n")


def rename(talvero, folder):
    session = Session(talvero, folder)
    session.open(NAVIGATION)
    prepared = session.server.request("textDocument/prepareRename", at(session, 2, 3))["result"]
    expect("prepareRename on a target", prepared,
           {"range": {"start": {"line": 2, "character": 2}, "end": {"line": 2, "character": 8}},
            "placeholder": "Start:"})
    expect("prepareRename on text", session.server.request(
        "textDocument/prepareRename", at(session, 4))["result"], None)
    edit = session.server.request("textDocument/rename", at(session, 6, 0, newName="begin"))
    text = apply_edit(NAVIGATION, edit["result"], session.uri)
    expect("label renamed with its targets, spacing kept",
           text, NAVIGATION.replace("  Start:", "  begin:").replace("\nstart:", "\nbegin:"))
    found_none = NAVIGATION.replace("goto\nstart:\nlater:", "goto\nnone:\nlater:")
    session.change(found_none)
    refused = session.server.request("textDocument/rename", at(session, 23, 0, newName="none"))
    expect("a rename that gives a goto a landing is refused",
           refused.get("error", {}).get("code"), -32803)
    expect("refused: says why", refused.get("error", {}).get("message"),
           "renaming to none: would make the goto target on line 23 land on line 24, where it "
           "finds no label now")
    moved = NAVIGATION.replace("goto\nstart:\nlater:", "goto\nlater:\nlater:")
    session.change(moved)
    refused = session.server.request("textDocument/rename", at(session, 6, 0, newName="later:"))
    expect("a goto to a later label would land on the renamed one", "error" in refused, True)
    session.change(NAVIGATION)
    edit = session.server.request("textDocument/rename", at(session, 13, 0, newName="reply"))
    result = edit.get("result") or {}
    lines = sorted(e["range"]["start"]["line"] for e in result.get("changes", {}).get(session.uri, []))
    expect("variable renamed on every name line of its file", lines, [8, 13, 30])
    expect("the files stay, as the reply says",
           any("not renamed" in a.get("description", "")
               for a in result.get("changeAnnotations", {}).values()), True)
    refused = session.server.request("textDocument/rename", at(session, 13, 0, newName="x/y"))
    expect("a name with a slash is refused", "error" in refused, True)
    expect("exit status", session.close(), 0)


def views(talvero, folder):
    with open(os.path.join(folder, "ANSWER.VAR"), "wb") as f:
        f.write(b"yes\r\n")
    with open(os.path.join(folder, "OTHER.TVR"), "wb") as f:
        f.write(b"beginprogram\nelsewhere:\nendprogram\n")
    prog = os.path.join(folder, PROGRAM)
    with open(prog, "w") as f:
        f.write("#!/bin/sh\n")
    os.chmod(prog, 0o755)
    session = Session(talvero, folder)
    session.open(NAVIGATION)
    request = session.server.request
    doc = {"textDocument": {"uri": session.uri}}
    folds = request("textDocument/foldingRange", doc)["result"]
    expect("folding ranges", sorted((r["startLine"], r["endLine"]) for r in folds),
           [(3, 5), (7, 10), (11, 20), (17, 19), (24, 26)])
    tokens = request("textDocument/semanticTokens/full", doc)["result"]["data"]
    legend = session.capabilities["semanticTokensProvider"]["legend"]
    expect("the legend", (legend["tokenTypes"], legend["tokenModifiers"]),
           (["keyword", "label", "string", "variable", "comment", "function"],
            ["declaration", "readonly"]))
    lines, line = {}, 0
    for i in range(0, len(tokens), 5):
        line += tokens[i]
        lines[line] = (tokens[i + 3], tokens[i + 4])
    expect("semantic tokens", {n: lines.get(n) for n in (0, 2, 4, 6, 8, 16, 25, 27)},
           {0: (0, 0), 2: (1, 0), 4: (2, 0), 6: (1, 1), 8: (3, 0), 16: (2, 2), 25: (4, 0),
            27: (5, 0)})
    highlights = request("textDocument/documentHighlight", at(session, 6))["result"]
    expect("highlights of a label", sorted((h["range"]["start"]["line"], h["kind"]) for h in highlights),
           [(2, 2), (6, 3), (22, 2)])
    symbols = request("workspace/symbol", {"query": "else"})["result"]
    expect("workspace symbols of the folder", [(s["name"], s["location"]["uri"].endswith("OTHER.TVR"))
                                               for s in symbols], [("elsewhere:", True)])
    every = {s["name"] for s in request("workspace/symbol", {"query": ""})["result"]}
    expect("every label", every, {"start:", "later:", "elsewhere:"})

    def offered(line, text=None):
        if text is not None:
            session.change(text)
        items = request("textDocument/completion", at(session, line))["result"]
        return {i["label"] for i in items}
    kinds = ("beginprogram\nif\n\n")
    expect("after if: the kinds", offered(2, kinds), {"variable", "return", "value"})
    expect("after an operand: the comparisons", offered(4, "beginprogram\nif\nvariable\nx\n\n"),
           {"equals", "does not equal", "is more than", "is less than"})
    expect("after goto: the labels", offered(2, "beginprogram\ngoto\nhe\nhere:\nthere:\n"),
           {"here:", "there:"})
    expect("after variable: the names",
           {"name", "answer"} <= offered(4, "beginprogram\nuserinput\nname\nvariable\nan\n"), True)
    expect("on a # line: the programs", offered(1, "beginprogram\n#\n"), {"#" + PROGRAM})
    expect("elsewhere: keywords", {"display", "goto", "endprogram"} <= offered(1, "beginprogram\n\n"),
           True)
    session.change(NAVIGATION)
    # Under Wine the reference of the sources is not found: the summary stands for it.
    sections = os.environ.get("TALVERO_TEST_SYSTEM") != "windows"
    for what, line, summary in (("a command", 11, "if: "), ("a comparison", 14, "equals: ")):
        hover = request("textDocument/hover", at(session, line))["result"]["contents"]["value"]
        if sections:
            expect("hover on %s: the section of if" % what, hover.splitlines()[0],
                   "### if and endif")
            expect("hover on %s: a section, not one line" % what, hover.count("\n") > 5, True)
        else:
            expect("hover on %s: its summary" % what, hover.startswith(summary), True)
    hover = request("textDocument/hover", at(session, 2))["result"]
    expect("hover on a target", hover["contents"]["value"], "The goto lands on line 7: `start:`")
    hover = request("textDocument/hover", at(session, 30))["result"]
    expect("hover on a name", hover["contents"]["value"], "`answer.var` holds: `yes`")
    expect("exit status", session.close(), 0)


def in_folder(check):
    return in_own_folder(check, failures, "talvero-lsp-")


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    return run_checks([in_folder(code_actions), in_folder(rename), in_folder(views)],
                      os.path.abspath(sys.argv[1]))


if __name__ == "__main__":
    sys.exit(main())
