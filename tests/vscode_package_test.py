#!/usr/bin/env python3
"""The VS Code extension packaged as a .vsix: it holds the client with its library, the
grammar made from the language table and the language configuration, as misc/vscode has them,
and declares the debugger.

Usage: vscode_package_test.py REPOSITORY OUTPUT.vsix    (exit 77, skipped, without npm)
"""
import json
import os
import shutil
import subprocess
import sys
import zipfile

from report import report

HELD = ["extension/extension.js", "extension/package.json",
        "extension/language-configuration.json", "extension/syntaxes/talvero.tmLanguage.json",
        "extension/node_modules/vscode-languageclient/package.json", "extension/LICENSE.txt"]
SAME = {"extension/language-configuration.json": "misc/vscode/language-configuration.json",
        "extension/syntaxes/talvero.tmLanguage.json": "misc/vscode/syntaxes/talvero.tmLanguage.json"}


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    repo, out = sys.argv[1], os.path.abspath(sys.argv[2])
    if shutil.which("npm") is None:
        print("SKIP: no npm to package the extension with")
        return 77
    if os.path.exists(out):
        os.remove(out)
    proc = subprocess.run(["sh", os.path.join(repo, "misc", "vscode", "package.sh"), out],
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=600)
    if proc.returncode != 0:
        return report(["package.sh: status %d\n%s" % (proc.returncode, proc.stderr.decode())],
                      0, 1)
    failures = []
    with zipfile.ZipFile(out) as vsix:
        names = set(vsix.namelist())
        failures += ["%s is not in the .vsix" % n for n in HELD if n not in names]
        for inside, source in SAME.items():
            with open(os.path.join(repo, source), "rb") as f:
                if inside in names and vsix.read(inside) != f.read():
                    failures.append("%s differs from %s" % (inside, source))
        if "extension/package.json" in names:
            contributes = json.loads(vsix.read("extension/package.json"))["contributes"]
            if [g["scopeName"] for g in contributes.get("grammars", [])] != ["source.talvero"]:
                failures.append("the manifest declares no grammar: %r" % contributes)
            if [d["type"] for d in contributes.get("debuggers", [])] != ["talvero"]:
                failures.append("the manifest declares no debugger: %r" % contributes)
            for d in contributes.get("debuggers", []):
                snippets = [x["body"] for x in d.get("configurationSnippets", [])]
                if [(b.get("type"), b.get("request")) for b in snippets] != [("talvero",
                                                                              "launch")]:
                    failures.append("no launch configuration snippet: %r" % d)
                if "launch" not in d.get("configurationAttributes", {}):
                    failures.append("no launch attributes: %r" % d)
        failures += ["%s should not be packaged" % n for n in names if n.endswith("package.sh")]
    return report(failures, 1 if not failures else 0, 1)


if __name__ == "__main__":
    sys.exit(main())
