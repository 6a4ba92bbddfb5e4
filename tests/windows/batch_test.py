#!/usr/bin/env python3
"""Batch helpers under talvero.exe, under Wine: a DOS batch file gets its parameters as DOS
gave them, and no value a script can pass runs a command of its own.

Usage: batch_test.py TALVERO    (TALVERO runs talvero.exe; TALVERO_TEST_PROGRAMS holds args.exe
and oemcp.exe)

- A DOS helper using %1, "if %1==yes", "set x=%1", "echo %1> out.ret" and "%1 %2" passed on to
  an EXE, with the values a DOS script passes: each arrives bare, as on DOS; a value holding a
  tab arrives in double quotes, and the EXE gets it whole without them.
- Two tables of values, each handed by variable files to three helpers: "echo [%1] ... [%7]",
  "for %%p in (%*)" and an EXE. The first is made of cmd's special characters, each in 40
  places around a command word and a redirection (560 values), 20 classic injections and the
  182 ordered pairs of two different special characters; the second holds every printable
  ASCII character alone and between letters, and the blanks, on either side of the line
  between a bare parameter and a quoted one. A value a batch file may take must reach each
  helper as the one parameter it is, bare or in double quotes, and the EXE whole; one holding
  '"', '%' or a control character other than the tab must end the run before anything
  starts, with the line that names the character. Nothing else may happen: the command word
  is a batch file x.bat that leaves a mark, and the folder must hold only what the helpers
  wrote.
"""
import os
import shutil
import string
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from report import report  # noqa: E402

PROGRAMS = os.environ.get("TALVERO_TEST_PROGRAMS", "")
HEADER = b"T.A.L.V.E.R.O.  Script interpreter, Windows edition\n\nInterpreting T.TVR...\n\n\n"
START_FAILED = b'****ERROR ACCESSING SYSTEM COMMAND "#%s"****\n'

# What cmd splits a batch file's parameters at or acts on: a parameter holding one, a blank, a
# character beyond printable ASCII or nothing at all goes in double quotes.
QUOTED = set("&|<>^(),;= \t")
REFUSED = set('"%')


def refused_octet(value):
    """The first byte a batch file may not be given, or None."""
    for c in value:
        if c in REFUSED or (ord(c) < 0x20 and c != "\t") or ord(c) == 0x7F:
            return c
    return None


def batch_form(value):
    """The parameter as cmd hands it to the batch file."""
    if value and all(0x20 < ord(c) < 0x7F and c not in QUOTED for c in value):
        return value
    return '"%s"' % value


def bat(*lines):
    return ("@echo off\r\n" + "".join(line + "\r\n" for line in lines)).encode("latin-1")


# The command word of the tables: a batch file that leaves a mark when anything runs it.
MARKER = bat(">>FOREIGN.txt echo %0 %*")


# -- The DOS helper ---------------------------------------------------------------------------

DOS_BAT = bat(">>seen.ret echo [%1]",
              "if %1==yes >>seen.ret echo yes matched",
              "set x=%1",
              ">>seen.ret echo x=[%x%]",
              "echo %1> out.ret",
              ">>outs.ret type out.ret",
              "fwd.exe %1 %2")

# (the parameter lines of the script, the value, whether the script tests out.ret with if)
DOS_VALUES = [(["yes"], "yes", True), (["2027"], "2027", True), (["v1.2"], "v1.2", True),
              (["c:\\temp\\"], "c:\\temp\\", True), (["..\\up\\x.dat"], "..\\up\\x.dat", True),
              (["variable", "hello"], "Hello!", True), (["variable", "tab"], "a\tb", False)]


def dos_script():
    body = ""
    for lines, value, tested in DOS_VALUES:
        body += "#dos\n2\n%s\nnext\n" % "\n".join(lines)
        if tested:
            second = "variable\nhello" if lines[0] == "variable" else "value\n" + value
            body += ("if\nreturn\nout\nequals\n%s\ndisplay\nout holds %s\nenddisplay\nendif\n"
                     % (second, value))
    return ("beginprogram\n" + body + "endprogram\n").encode("latin-1")


def dos_case(talvero, failures):
    label = "a DOS helper"
    files = {"#dos.bat": DOS_BAT, "hello.var": b"Hello!\r\n", "tab.var": b"a\tb\r\n",
             "T.TVR": dos_script()}
    with tempfile.TemporaryDirectory(prefix="talvero-batch-") as work:
        lay_out(work, files, {"fwd.exe": "args"})
        proc = run(talvero, work)
        shown = b"".join(b"out holds %s\n" % v.encode() for _, v, tested in DOS_VALUES if tested)
        if (proc.returncode, proc.stdout, proc.stderr) != (0, HEADER + shown, b""):
            failures.append("%s: status %d, output %r, error %r" % (
                label, proc.returncode, proc.stdout, proc.stderr))
        seen = outs = args = ""
        for _, value, _ in DOS_VALUES:
            form = batch_form(value)
            seen += "[%s]\r\n%sx=[%s]\r\n" % (form, "yes matched\r\n" * (value == "yes"), form)
            outs += form + "\r\n"
            args += "2\n[%s]\n[next]\n" % value
        expect_files(work, label, {"seen.ret": seen, "outs.ret": outs, "args.ret": args},
                     failures)


# -- The tables -------------------------------------------------------------------------------

SPECIALS = [" ", '"', "%", "!", "&", "|", "<", ">", "^", "(", ")", ",", ";", "="]
TEMPLATES = ["{c}", "{c}{c}", "x{c}", "{c}x", "x{c}x", "{c}x{c}", "{c}{c}x", "x{c}{c}",
             "a {c}x", "a{c} x", "{c} x", "x {c}", '"{c}x', '{c}"x', '"x{c}"', 'x"{c}',
             "^{c}x", "{c}^x", "%{c}x", "{c}%x", "!{c}x", "{c}!x", "({c}x)", "{c})x", "{c}(x",
             "{c}&x", "&{c}x", "{c}|x", "|{c}x", "{c}>x.txt", ">{c}x.txt", "{c}<x",
             "{c}>>x.txt", "x\\{c}", "\\{c}x", '{c}\\"x', "{c}\tx", "\t{c}x", "{c}x\t", "{c};x"]
INJECTIONS = ["x", "&x", "|x", ">x.txt", "<x", "^&x", '"&x', '"&x&"', "%x%", "!x!", "%%x",
              "x&", "(x)", ")&x", 'a\\"&x', '\\"&x', "&&x", "||x", "x>x.txt", "1>x.txt"]
FIRST_ROUND = ([t.format(c=c) for c in SPECIALS for t in TEMPLATES] + INJECTIONS +
               ["x%sx%sx" % (a, b) for a in SPECIALS for b in SPECIALS if a != b])

PRINTABLE = [chr(n) for n in range(0x21, 0x7F)]
BOUNDARY = (PRINTABLE + ["a%sb" % c for c in PRINTABLE] +
            ["a b", "a\tb", " a", "a ", "\ta", "a\t", "c:\\temp\\", "c:\\my dir\\", "Hello!",
             "a\x7fb", "a\x1bb"])

HARNESSES = {
    "echo": bat(">>echo.ret echo [%1] [%2] [%3] [%4] [%5] [%6] [%7]"),
    "for": bat("for %%p in (%*) do >>for.ret echo [%%p]"),
}


def chunks(items, size):
    return [items[i:i + size] for i in range(0, len(items), size)]


def value_files(values):
    """A variable file for each value, named by its place."""
    return {"i%04d.var" % n: v.encode("latin-1") + b"\r\n" for n, v in enumerate(values)}


def calls(program, numbered):
    """System command lines handing the values over, seven to a line."""
    return "".join("#%s\n%d\n%s\n" % (program, len(group),
                                      "\n".join("variable\ni%04d" % n for n, _ in group))
                   for group in chunks(numbered, 7))


def expected(harness, values):
    if harness == "echo":
        lines = []
        for group in chunks(values, 7):
            forms = ["[%s]" % batch_form(v) for v in group] + ["[]"] * (7 - len(group))
            lines.append(" ".join(forms))
        return "".join(line + "\r\n" for line in lines)
    if harness == "for":
        return "".join("[%s]\r\n" % batch_form(v) for v in values)
    return "".join("%d\n%s" % (len(g), "".join("[%s]\n" % v for v in g))
                   for g in chunks(values, 7))


def table_run(talvero, name, values, harness, failures):
    """The values a batch file may take, through one helper, in one run."""
    label = "%s: %s" % (name, harness)
    if harness == "for":  # cmd's for matches "*" and "?" against the folder's file names
        values = [v for v in values if "*" not in v and "?" not in v]
    numbered = list(enumerate(values))
    program = "a.exe" if harness == "exe" else "h"
    files = dict(value_files(values), **{"x.bat": MARKER})
    if harness != "exe":
        files["#h.bat"] = HARNESSES[harness]
    files["T.TVR"] = ("beginprogram\n" + calls(program, numbered) + "endprogram\n").encode(
        "latin-1")
    with tempfile.TemporaryDirectory(prefix="talvero-batch-") as work:
        lay_out(work, files, {"#a.exe": "args"} if harness == "exe" else {})
        proc = run(talvero, work)
        if (proc.returncode, proc.stdout, proc.stderr) != (0, HEADER, b""):
            failures.append("%s: status %d, output %r, error %r" % (
                label, proc.returncode, proc.stdout, proc.stderr))
        result = "args.ret" if harness == "exe" else harness + ".ret"
        expect_files(work, label, {result: expected(harness, values)}, failures)
        left = sorted(set(os.listdir(work)) - set(files) - {"#a.exe", result})
        if left:
            failures.append("%s: the run left %s" % (label, left))


def refused_run(talvero, value, failures):
    """A value no batch file may take ends the run before anything starts."""
    files = {"#h.bat": HARNESSES["echo"], "x.bat": MARKER, "i0000.var": value.encode(
        "latin-1") + b"\r\n", "T.TVR": b"beginprogram\n#h\n1\nvariable\ni0000\nendprogram\n"}
    octet = refused_octet(value)
    what = ("control character 0x%02X" % ord(octet) if ord(octet) < 0x20 or ord(octet) == 0x7F
            else "'%s'" % octet)
    err = b"talvero: #h: a batch file takes no parameter holding %s\n" % what.encode() + \
        b"talvero: T.TVR:2: the run ended here (talvero --check T, --trace)\n"
    with tempfile.TemporaryDirectory(prefix="talvero-batch-") as work:
        lay_out(work, files, {})
        proc = run(talvero, work)
        if (proc.returncode, proc.stdout, proc.stderr) != (1, HEADER + START_FAILED % b"h", err):
            failures.append("%r refused: status %d, output %r, error %r" % (
                value, proc.returncode, proc.stdout, proc.stderr))
        left = sorted(set(os.listdir(work)) - set(files))
        if left:
            failures.append("%r refused: the run left %s" % (value, left))


# -- Running ----------------------------------------------------------------------------------

def lay_out(work, files, copies):
    for name, text in files.items():
        with open(os.path.join(work, name), "wb") as f:
            f.write(text)
    for name, program in copies.items():
        shutil.copyfile(os.path.join(PROGRAMS, program + ".exe"), os.path.join(work, name))


def run(talvero, work):
    return subprocess.run([talvero, "T", "/keep"], cwd=work, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=300)


def expect_files(work, label, wanted, failures):
    for name, text in wanted.items():
        path = os.path.join(work, name)
        got = open(path, "rb").read() if os.path.exists(path) else None
        if got != text.encode("latin-1"):
            failures.append("%s: %s holds %r, expected %r" % (label, name, got, text))


def main():
    talvero = sys.argv[1]
    tables = [("first round", FIRST_ROUND), ("bare or quoted", BOUNDARY)]
    jobs = [(dos_case, (talvero,))]
    for name, values in tables:
        taken = [v for v in values if refused_octet(v) is None]
        for harness in ("echo", "for"):
            jobs.append((table_run, (talvero, name, taken, harness)))
        jobs.append((table_run, (talvero, name, values, "exe")))
        jobs += [(refused_run, (talvero, v)) for v in values if refused_octet(v) is not None]
    results = [[] for _ in jobs]
    with ThreadPoolExecutor(max_workers=4) as pool:
        for done in [pool.submit(job, *args, results[i]) for i, (job, args) in enumerate(jobs)]:
            done.result()
    failures = [f for r in results for f in r]
    passed = sum(1 for r in results if not r)
    print("%d values in the first round's table, %d in the table of bare and quoted ones" %
          (len(FIRST_ROUND), len(BOUNDARY)))
    return report(failures, passed, len(jobs))


if __name__ == "__main__":
    sys.exit(main())
