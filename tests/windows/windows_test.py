#!/usr/bin/env python3
"""What only the Windows edition does, checked on talvero.exe under Wine: program look-up by
extension, program names Windows would read as others, the file started being the file looked
up, batch files given parameters bare or quoted and none that cmd would read as a command or
expand, a program ended by an exception, the device names refused, the end-of-run deletion by long
names, LF line ends, text of another code page, and names beyond ASCII.

Usage: windows_test.py TALVERO    (TALVERO runs talvero.exe; TALVERO_TEST_PROGRAMS holds the
test programs args.exe, crash.exe, hold.exe and oemcp.exe)

Each case is a script T.TVR in a fresh directory with its files, run as "talvero T"; standard
output after the start-up lines, standard error, the status and the files left are compared
whole.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from report import report  # noqa: E402

PROGRAMS = os.environ.get("TALVERO_TEST_PROGRAMS", "")
HEADER = b"T.A.L.V.E.R.O.  Script interpreter, Windows edition\n\nInterpreting %s.TVR...\n\n\n"

# A batch file that writes each parameter as cmd hands it over, quotes and all, to args.ret.
ARGS_BAT = b"@echo off\r\n>>args.ret echo bat %1 %2\r\n"
ARGS_CMD = b"@echo off\r\n>>args.ret echo cmd %1\r\n"


def system_line(program, *params):
    return "#%s\n%d\n%s\n" % (program, len(params), "\n".join(params))


def script(body):
    return ("beginprogram\n" + body + "endprogram\n").encode("latin-1")


def start_failure(program, char_line):
    return (b"****ERROR ACCESSING SYSTEM COMMAND \"#" + program + b"\"****\n",
            b"talvero: #" + program + b": a batch file takes no parameter holding " +
            char_line + b"\n")


def refused_case(label, param, char_line):
    out, err = start_failure(b"p", char_line)
    return {"label": label, "script": script(system_line("p", param)),
            "files": {"#p.bat": ARGS_BAT}, "out": out, "err": err, "status": 1,
            "left": ["#p.bat", "T.TVR"]}


REFUSED_NAME = b"refused: Windows would take that name for another file"


def not_found(label, program, files, err=None):
    err = b"talvero: #%s: %s\n" % (program.encode(), err or b"not found in the current directory")
    return {"label": label, "script": script(system_line(program, "x")), "files": files,
            "out": b"****ERROR ACCESSING SYSTEM COMMAND \"#" + program.encode() + b"\"****\n",
            "err": err, "status": 1}


def held_case(body, label, left=()):
    return {"label": label, "script": script(body), "files": {"held.var": b"held\r\n"},
            "copies": {"#a.exe": "args"}, "hold": "held.var alone",
            "out": b'ERROR READING VARIABLE FILE "held.var"!\n',
            "err": b"talvero: cannot read held.var: it is held open by another program\n",
            "status": 1, "left": ["#a.exe", "T.TVR", "held.var"] + list(left)}


CASES = [
    # cmd would run the rest of the line as a command after the '"' that closes the quotes.
    refused_case("a '\"' in a batch parameter", 'x"&echo injected&rem "', b"'\"'"),
    refused_case("a '%' in a batch parameter", "%path%", b"'%'"),
    refused_case("a control character in a batch parameter", "a\x01b", b"control character 0x01"),
    {"label": "a '!' and a tab reach a batch file, under /v:off, the tab's in quotes",
     "script": script(system_line("p", "!path!", "hello!") + "#p\n1\nvariable\ntab\n"),
     "files": {"#p.bat": ARGS_BAT, "tab.var": b"a\tb\r\n"}, "keep": True,
     "expect_files": {"args.ret": b'bat !path! hello!\r\nbat "a\tb" \r\n'}},
    {"label": "a parameter goes bare unless cmd would split it or act on it, in quotes then",
     "script": script(system_line("p", "a&b|c<d>e^f(g)", "two words") + "#q\n1\nx\n"),
     "files": {"#p.bat": ARGS_BAT, "#q.cmd": b"@echo off\r\n>q.ret echo cmd %1\r\n"},
     "keep": True,
     "expect_files": {"args.ret": b'bat "a&b|c<d>e^f(g)" "two words"\r\n',
                      "q.ret": b'cmd x\r\n'}},
    {"label": "a batch file whose path holds '%' is not started",
     "script": script(system_line("50%", "x")),
     "files": {"#50%.bat": ARGS_BAT},
     "out": b"****ERROR ACCESSING SYSTEM COMMAND \"#50%\"****\n",
     "err": b"talvero: #50%: the path of the batch file holds '%', which cmd would expand\n",
     "status": 1, "left": ["#50%.bat", "T.TVR"]},
    {"label": "a batch file in a folder whose path holds '%' is started by its name there",
     "script": script(system_line("p", "yes")), "folder": "100%",
     "files": {"#p.bat": ARGS_BAT}, "keep": True,
     "expect_files": {"args.ret": b"bat yes \r\n"}},
    {"label": "the name unchanged only with a program extension, then .COM, .EXE, .BAT, .CMD",
     "script": script(system_line("a", "one") + system_line("b", "two") +
                      system_line("c", "three") + system_line("d.bat", "four")),
     "copies": {"#a": "args", "#b.exe": "args", "#d.bat.exe": "args"},
     "files": {"#a.bat": ARGS_BAT, "#b.bat": ARGS_BAT, "#c.bat": ARGS_BAT, "#c.cmd": ARGS_CMD,
               "#d.bat": ARGS_BAT},
     "keep": True,
     "expect_files": {"args.ret": b'bat one \r\n1\n[two]\nbat three \r\nbat four \r\n'}},
    not_found("a file without a program extension is no program", "x", {"#x": ARGS_BAT}),
    # Windows would drop the trailing dot or blank, or read the '.' as the folder itself, and
    # reach #x.bat: the name is refused as a value name is.
    not_found("a program name ending in a dot", "x.bat.", {"#x.bat": ARGS_BAT},
              REFUSED_NAME),
    not_found("a program name ending in '\\.'", "x.bat\\.", {"#x.bat": ARGS_BAT}),
    not_found("a program name ending in '\\..'", "x.bat\\..", {"#x.bat": ARGS_BAT}),
    not_found("a folder of the path ending in a dot", "d.\\x", {"#d/x.bat": ARGS_BAT},
              REFUSED_NAME),
    not_found("a folder of the path ending in a blank", "d \\x", {"#d/x.bat": ARGS_BAT},
              REFUSED_NAME),
    not_found("a program name holding ':'", "x.bat:s", {"#x.bat": ARGS_BAT},
              REFUSED_NAME),
    {"label": "what starts is the file looked up: a .exe link to a batch file runs as one",
     "script": script(system_line("s", "a&b")),
     "files": {"x.bat": ARGS_BAT}, "links": {"#s.exe": "x.bat"}, "keep": True,
     "expect_files": {"args.ret": b'bat "a&b" \r\n'}},
    {"label": "a .exe gets its parameters back whole from the command line",
     "script": script(system_line("a", "two words", 'say "hi"', "back\\slash\\")),
     "copies": {"#a.exe": "args"}, "keep": True,
     "expect_files": {"args.ret": b'3\n[two words]\n[say "hi"]\n[back\\slash\\]\n'}},
    {"label": "a program ended by an exception is told of, and the run goes on",
     "script": script(system_line("crash") + "display\nafter\nenddisplay\n"),
     "copies": {"#crash.exe": "crash"},
     "out": b"after\n\n\nDeleting any .VAR/.RET files...\n",
     "err": b"talvero: #crash ended abnormally (0xC0000005)\n"},
    {"label": "an exit status of -1 is no exception",
     "script": script(system_line("neg") + "display\nafter\nenddisplay\n"),
     "files": {"#neg.bat": b"@exit /b -1\r\n"},
     "out": b"after\n\n\nDeleting any .VAR/.RET files...\n"},
    {"label": "a program that is not there",
     "script": script(system_line("none")),
     "out": b"****ERROR ACCESSING SYSTEM COMMAND \"#none\"****\n",
     "err": b"talvero: #none: not found in the current directory\n", "status": 1},
    {"label": "a variable named like a device cannot be written",
     "script": script("variable\ncon\nx\nendvariable\n"),
     "out": b"ERROR WRITING VARIABLE FILE \"con.var\"!\n", "status": 1},
    {"label": "nor a name holding ':', which would be a stream of another file",
     "script": script("variable\na:b\nx\nendvariable\n"),
     "out": b"ERROR WRITING VARIABLE FILE \"a:b.var\"!\n", "status": 1},
    {"label": "the console is no variable to read",
     "script": script("viewvariable\ncon\n"),
     "out": b"Variable file \"con.var\" not found!\n", "status": 1},
    {"label": "a device name is no variable to read, whatever its extension",
     "script": script("if\nvariable\ncom1\nequals\nvalue\nx\nendif\n"),
     "out": b"Variable/return file com1.var not found!\n", "status": 1,
     "left": ["T.TVR", "v0000002.var"]},
    {"label": "nor a return file to hand to a program",
     "script": script(system_line("a", "return", "nul")),
     "copies": {"#a.exe": "args"},
     "out": b"ERROR ACCESSING RETURN FILE \"nul.ret\"! \n", "status": 1},
    {"label": "the end of the run deletes by long names only",
     "script": script("variable\na\nx\nendvariable\n"),
     "files": {"x.varnish": b"kept\r\n", "old.VAR": b"gone\r\n"},
     "out": b"\n\nDeleting any .VAR/.RET files...\n", "left": ["T.TVR", "x.varnish"]},
    {"label": "a value file held open by another program is told of, not kept silently",
     "script": script("variable\na\nx\nendvariable\n"),
     "files": {"held.var": b"held\r\n"}, "hold": "held.var",
     "out": b"\n\nDeleting any .VAR/.RET files...\n",
     "err": b"talvero: cannot delete held.var: it is held open by another program\n",
     "left": ["T.TVR", "held.var"]},
    {"label": "a value held open by another program is not replaced: the old one stays",
     "script": script("variable\ntotal\nnew\nendvariable\n"),
     "files": {"total.var": b"old\r\n"}, "hold": "total.var",
     "out": b"ERROR WRITING VARIABLE FILE \"total.var\"!\n", "status": 1,
     "expect_files": {"total.var": b"old\r\n"}, "left": ["T.TVR", "total.var"]},
    held_case("viewvariable\nheld\n", "a value held by another program without sharing is "
              "unreadable, not missing"),
    held_case("if\nvariable\nheld\nequals\nvalue\nx\nendif\n", "nor does if take it for "
              "a missing one", ["v0000002.var"]),
    held_case(system_line("a", "variable", "held"), "nor a system command line"),
    {"label": "a read-only value is not replaced",
     "script": script("variable\ntotal\nnew\nendvariable\n"),
     "files": {"total.var": b"old\r\n"}, "read_only": ["total.var"],
     "out": b"ERROR WRITING VARIABLE FILE \"total.var\"!\n", "status": 1,
     "expect_files": {"total.var": b"old\r\n"}, "left": ["T.TVR", "total.var"]},
    {"label": "standard output into a pipe nobody reads fails the run, which deletes nothing",
     "script": script("variable\ntotal\n1\nendvariable\n"), "closed_stdout": True,
     "err": b"talvero: error writing standard output: Broken pipe\n", "status": 1,
     "ended": False,
     "expect_files": {"total.var": b"1\r\n"}},
    {"label": "a value name in the script's code page is a file name of its characters",
     "script": script("variable\ncaf\x82\nx\nendvariable\n"), "options": ["--codepage", "437"],
     "keep": True, "expect_files": {"caf\u00e9.var": b"x\r\n"}},
]


def run_case(talvero, case, failures):
    label = case["label"]
    with tempfile.TemporaryDirectory(prefix="talvero-windows-") as top:
        work = os.path.join(top, case.get("folder", ""))
        os.makedirs(work, exist_ok=True)
        with open(os.path.join(work, "T.TVR"), "wb") as f:
            f.write(case["script"])
        for name, text in case.get("files", {}).items():
            os.makedirs(os.path.dirname(os.path.join(work, name)), exist_ok=True)
            with open(os.path.join(work, name), "wb") as f:
                f.write(text)
        for name, target in case.get("links", {}).items():
            os.symlink(target, os.path.join(work, name))
        for name in case.get("read_only", []):
            os.chmod(os.path.join(work, name), 0o444)  # Wine's read-only attribute
        for name, program in case.get("copies", {}).items():
            if program:
                shutil.copyfile(os.path.join(PROGRAMS, program + ".exe"),
                                os.path.join(work, name))
        holder = None
        if "hold" in case:
            holder = subprocess.Popen(hold_command(talvero, case["hold"]), cwd=work,
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE)
            holder.stdout.readline()  # "holding": the file is open
        argv = [talvero] + case.get("options", []) + ["T"] + (["/keep"] if case.get("keep") else [])
        proc = run_talvero(argv, work, case.get("closed_stdout", False))
        if holder:
            holder.stdin.close()
            holder.wait(timeout=60)
        expected = HEADER % b"T" + case.get("out", b"")
        if not case.get("closed_stdout") and proc.stdout != expected:
            failures.append("%s: output %r, expected %r" % (label, proc.stdout, expected))
        # A run ended by one of the language's messages tells where, at the line of its failing
        # command (2 unless said).
        err = case.get("err", b"")
        if case.get("status", 0) == 1 and case.get("ended", True):
            err += b"talvero: T.TVR:%d: the run ended here (talvero --check T, --trace)\n" % \
                case.get("line", 2)
        if own_lines(proc.stderr) != err:
            failures.append("%s: standard error %r" % (label, proc.stderr))
        if proc.returncode != case.get("status", 0):
            failures.append("%s: status %d" % (label, proc.returncode))
        for name, text in case.get("expect_files", {}).items():
            path = os.path.join(work, name)
            got = open(path, "rb").read() if os.path.exists(path) else None
            if got != text:
                failures.append("%s: %s holds %r, expected %r" % (label, name, got, text))
        if "left" in case and sorted(os.listdir(work)) != sorted(case["left"]):
            failures.append("%s: files left %s" % (label, sorted(os.listdir(work))))


def run_talvero(argv, work, closed_stdout):
    """The run, its standard output captured, or a pipe whose reading end is closed."""
    if not closed_stdout:
        return subprocess.run(argv, cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=60)
    read_end, write_end = os.pipe()
    os.close(read_end)
    with os.fdopen(write_end, "wb") as out:
        return subprocess.run(argv, cwd=work, stdin=subprocess.DEVNULL, stdout=out,
                              stderr=subprocess.PIPE, timeout=60)


def own_lines(err):
    """Standard error without the lines Wine itself writes about a crash it saw."""
    return b"".join(line for line in err.splitlines(keepends=True)
                    if not line.startswith(b"wine: "))


def wine_of(talvero):
    """The Wine that the launcher TALVERO runs talvero.exe with."""
    with open(talvero) as f:
        return f.read().split('exec "')[1].split('"')[0]


def hold_command(talvero, hold):
    """hold.exe under the same Wine as talvero.exe; hold is a name, or a name and "alone"."""
    return [wine_of(talvero), os.path.join(PROGRAMS, "hold.exe")] + hold.split()


# Scripts whose names hold a letter beyond ASCII, typed on the command line: the name typed,
# and the file it finds. Past 8 characters only the first 8 count, characters, not bytes.
NAMED = [("caf\u00e9", "caf\u00e9.TVR"), ("caf\u00e9barxyz", "caf\u00e9barx.TVR")]


def run_named(talvero, failures):
    for typed, file_name in NAMED:
        label = "a script %s.TVR in the file %s" % (typed, file_name)
        with tempfile.TemporaryDirectory(prefix="talvero-windows-") as work:
            with open(os.path.join(work, file_name), "wb") as f:
                f.write(script("display\nran\nenddisplay\n"))
            proc = subprocess.run([talvero, typed], cwd=work, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=60)
            lines = proc.stdout.split(b"\n")
            if proc.returncode != 0 or len(lines) < 6 or lines[5] != b"ran" or \
                    not lines[2].startswith(b"Interpreting caf") or \
                    not lines[2].endswith(b".TVR..."):
                failures.append("%s: status %d, output %r" % (label, proc.returncode,
                                                              proc.stdout))


def exe_of(talvero):
    """The talvero.exe that the launcher TALVERO runs."""
    with open(talvero) as f:
        return f.read().split('exec "')[1].split('" "')[1].split('"')[0]


# Paths past MAX_PATH (260 characters), which the manifest's longPathAware lets through: a
# script named by a long path, and talvero.exe itself in a long folder, finding the documents
# beside it. (Wine keeps its own limit on a current folder and on the file a process starts
# from, so the run's folder and the programs it starts stay short here.)
LONG = "/".join(["f" * 50] * 6)


def run_long_paths(talvero, failures):
    label = "paths over 260 characters"
    with tempfile.TemporaryDirectory(prefix="talvero-windows-") as work:
        os.makedirs(os.path.join(work, LONG, "docs"))
        with open(os.path.join(work, LONG, "L.TVR"), "wb") as f:
            f.write(script("variable\nv\nlong\nendvariable\nviewvariable\nv\n"))
        for name in ("README.md", "docs/language.md"):
            with open(os.path.join(work, LONG, name), "w") as f:
                f.write("x\n")
        exe = os.path.join(work, LONG, "talvero.exe")
        shutil.copyfile(exe_of(talvero), exe)
        windows = "Z:" + os.path.join(work, LONG).replace("/", "\\")
        wanted = [
            ([talvero, LONG + "/L"], 0,
             HEADER % (LONG + "/L").encode() + b"long\n\n\nDeleting any .VAR/.RET files...\n"),
            ([talvero, "--check", LONG + "/L"], 0, b"0 errors, 0 warnings\n"),
            ([wine_of(talvero), exe, "--help"], 0,
             ("More: the documents beside talvero.exe:\n  %s\\README.md\n  %s\\docs\\language.md\n"
              % (windows, windows)).encode()),
        ]
        if len(windows) + len("\\L.TVR") <= 260:
            failures.append("%s: the folder %s is not long enough" % (label, windows))
        for argv, status, tail in wanted:
            proc = subprocess.run(argv, cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                                  timeout=60)
            if proc.returncode != status or not proc.stdout.endswith(tail) or proc.stderr:
                failures.append("%s: %s: status %d, output %r, error %r" % (
                    label, argv[1:], proc.returncode, proc.stdout[-400:], proc.stderr))


def console_code_page(talvero):
    """The code page a pipe gets under this Wine: with no console, the OEM code page."""
    proc = subprocess.run([wine_of(talvero), os.path.join(PROGRAMS, "oemcp.exe")],
                          capture_output=True, stdin=subprocess.DEVNULL, timeout=60, check=True)
    return proc.stdout.decode("latin-1").strip()


def code_page_case(talvero):
    """Text of the script's code page reaches a pipe in the console's."""
    shown = "caf\u00e9 \u00bd".encode("cp" + console_code_page(talvero), errors="replace")
    return {"label": "display text of --codepage 1252 in the console's code page",
            "script": script("display\ncaf\xe9 \xbd\nenddisplay\n"),
            "options": ["--codepage", "1252"], "out": shown + b"\n"}


def main():
    talvero = sys.argv[1]
    failures = []
    cases = CASES + [code_page_case(talvero)]
    for case in cases:
        run_case(talvero, case, failures)
    run_named(talvero, failures)
    run_long_paths(talvero, failures)
    total = len(cases) + len(NAMED) + 1
    failed = len({f.split(":")[0] for f in failures})
    return report(failures, total - failed, total)


if __name__ == "__main__":
    sys.exit(main())
