#!/usr/bin/env python3
"""The language server's editing requests through a raw JSON-RPC exchange: code actions.

Usage: lsp_editing_test.py TALVERO

Each case opens a script, asks for the code actions of a finding's line, makes the edit of one
in the text as an editor would, and sends the text back: the finding is gone, and nothing
else changed.
"""
import os
import pathlib
import sys
import tempfile

from lsp_test import Server
from report import run_checks

failures = []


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
        self.server.request("initialize", {"processId": None, "capabilities": {}})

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
    expect("no action on a clean line", session.server.request("textDocument/codeAction", {
        "textDocument": {"uri": session.uri},
        "range": {"start": {"line": 0, "character": 0}, "end": {"line": 0, "character": 0}},
        "context": {"diagnostics": []}})["result"], [])
    expect("exit status", session.close(), 0)


def in_folder(check):
    """The check in a folder of its own, giving its failures."""
    def run(talvero):
        start = len(failures)
        with tempfile.TemporaryDirectory(prefix="talvero-lsp-") as folder:
            check(talvero, folder)
        return failures[start:]
    return run


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    return run_checks([in_folder(code_actions)], os.path.abspath(sys.argv[1]))


if __name__ == "__main__":
    sys.exit(main())
