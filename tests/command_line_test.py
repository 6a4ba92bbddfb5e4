#!/usr/bin/env python3
"""Runs the talvero binary with the command lines a user types: options, names, paths, #! scripts,
mistyped options, arguments after the name, and the file names in findings and traces.

Usage: command_line_test.py TALVERO VERSION

Every case runs in a fresh directory with no controlling terminal, and checks the exit status,
standard output and standard error whole.
"""
import os
import subprocess
import sys
import tempfile

from report import report

BANNER = b"T.A.L.V.E.R.O.  Script interpreter, POSIX edition\n\n"
HELLO = b"beginprogram\ndisplay\nhello\nenddisplay\nendprogram\n"
SHEBANG = b"#!/usr/bin/env talvero\n" + HELLO
KEEPER = b"beginprogram\nvariable\nv\nkept\nendvariable\nendprogram\n"
NOT_FOUND = b"File access error.  Check spelling.\n"
MORE = b"Try 'talvero --help' for more information.\n"
DELETING = b"\n\nDeleting any .VAR/.RET files...\n"
MISTYPED = b"beginprogram\nddisplay\nendprogram\n"
MISTYPED_FINDING = b':2: warning: "ddisplay" does nothing: did you mean display? [TVR207]\n'
UNENDED = b"beginprogram\ndisplay\nx\n"
# A script that starts #helper, and what the run shows when it cannot start.
CALLS = b"beginprogram\n#helper\n0\nendprogram\n"
HELPER = b"#!/bin/sh\necho helped\n"
NO_HELPER = b'****ERROR ACCESSING SYSTEM COMMAND "#helper"****\n'
# A program that hands back r.ret; a script that runs it, and one that also keeps a variable.
RET_PROGRAM = b"#!/bin/sh\necho done > r.ret\n"
RETURNER = b"beginprogram\n#ret\n0\nendprogram\n"
BOTH = b"beginprogram\nvariable\nv\nkept\nendvariable\n#ret\n0\nendprogram\n"
VERSION_LINES = ("talvero %s\n"
                 "Copyright (c) 2026 the talvero authors\n"
                 "License MIT <https://opensource.org/licenses/MIT>.\n"
                 "This is free software: you are free to change and redistribute it.\n"
                 "There is NO WARRANTY, to the extent permitted by law.\n")
HELP = b"""\
usage: talvero [OPTION]... NAME [/keep]
Runs the script NAME.TVR line by line from its beginprogram line.

NAME is the script's name without .TVR (found with letter case ignored, and
by its first 8 characters), or the name of a .TVR file as it stands.
/keep keeps the .var and .ret files that the end of a run would delete.

Options (only before NAME):
  -h, --help           show this text and exit
  -V, --version        show the version and exit
      --no-clear       never clear the screen (start-up and newscreen)
      --check          report the script's mistakes as FILE:LINE: findings;
                       run nothing; every further NAME is checked too
      --ignore CODES   with --check: findings of these codes (TVR204,TVR113)
                       are silenced, and only counted
      --strict         with --check: warnings count as errors for the status
      --fix            with --check: make the sure fixes in the script's
                       file, and say what changed
      --format FORM    with --check: json (one document), gcc (with
                       columns), sarif (SARIF 2.1.0) or text (the default)
      --trace          show each command line run, as FILE:LINE: TEXT, on
                       standard error
      --lsp            serve the Language Server Protocol on standard input
                       and output, for an editor; runs nothing
      --dap            serve the Debug Adapter Protocol on standard input and
                       output: the script that launch names, run under an
                       editor's debugger
      --codepage CP    the script's text is in DOS code page CP (437, 850,
                       ...): shown in the terminal's character set, typed
                       text stored in CP (default: TALVERO_CODEPAGE)
      --               end of options: the next argument is NAME

Exit status: 0 after endprogram or exitprogram, 1 after an error, 2 for a
refused command line; --check: 0 clean, 1 with errors, 2 when a script
cannot be read.
More: man talvero, and docs/language.md of the sources.
"""
NEEDS_CODEPAGE = b"talvero: option '--codepage' needs a code page (e.g. 437)\n"


def run_of(shown, body=b"hello\n"):
    """The output of a run: banner, the Interpreting line with the name shown, the body."""
    return BANNER + b"Interpreting " + shown + b"...\n\n\n" + body


def unknown(option, guess=None):
    """A refused option: its line, the guess when there is one, the line that points at --help."""
    said = b"talvero: unknown option '%s'\n" % option
    if guess and not guess.startswith(b"'"):
        guess = b"'%s'" % guess
    return said + (b"Did you mean %s?\n" % guess if guess else b"") + MORE


def ended(file, line, name):
    """Where a run that failed says it ended, on standard error."""
    return b"talvero: %s:%d: the run ended here (talvero --check %s, --trace)\n" % (file, line,
                                                                                   name)


def no_script(name, tried):
    return b"talvero: no script %s: looked for %s, in any letter case\n" % (name, tried)


def needs_check(option):
    return b"talvero: option '%s' needs --check\n" % option + MORE


def valueless(option):
    return b"talvero: option '%s' takes no value\n" % option + MORE


def after_name(note):
    return b"talvero: " + note + b"\n"


# (what is tested, arguments, files made first {name: bytes, a name ending in / is a directory},
#  exit status, standard output, standard error)
CASES = [
    ("a name without its extension", ["hello"], {"hello.TVR": HELLO}, 0, run_of(b"hello.TVR"),
     b""),
    ("the name with its extension", ["hello.TVR"], {"hello.TVR": HELLO}, 0,
     run_of(b"hello.TVR"), b""),
    ("the extension in another case, shown as typed", ["HELLO.tvr"], {"HELLO.tvr": HELLO}, 0,
     run_of(b"HELLO.tvr"), b""),
    ("a path with its extension", ["sub/Hello.Tvr"], {"sub/": None, "sub/Hello.Tvr": HELLO}, 0,
     run_of(b"sub/Hello.Tvr"), b""),
    ("NAME.TVR by the DOS rules comes first", ["x.TVR"],
     {"x.TVR.TVR": HELLO.replace(b"hello", b"first"), "x.TVR": HELLO}, 0,
     run_of(b"x.TVR.TVR", b"first\n"), b""),
    ("a name with its extension, letter case ignored", ["Count.tvr"], {"count.TVR": HELLO}, 0,
     run_of(b"Count.tvr"), b""),
    ("a long name with its extension: NAME.TVR by its first 8 characters",
     ["LongScriptName.tvr"], {"LONGSCRI.TVR": HELLO}, 0, run_of(b"LongScriptName.tvr.TVR"), b""),
    ("--check of a name with its extension names the file found", ["--check", "MIXED.tvr"],
     {"Mixed.TVR": MISTYPED}, 0, b"Mixed.TVR" + MISTYPED_FINDING + b"0 errors, 1 warning\n",
     b""),
    ("a directory with the extension is no script", ["dir.TVR"], {"dir.TVR/": None}, 1,
     run_of(b"dir.TVR.TVR", NOT_FOUND), no_script(b"dir.TVR", b"dir.TVR.TVR and dir.TVR")),
    ("a file not ending in .TVR is not taken", ["hello.txt"], {"hello.txt": HELLO}, 1,
     run_of(b"hello.txt.TVR", NOT_FOUND),
     no_script(b"hello.txt", b"hello.txt.TVR and hello.tx.TVR")),
    ("/keep after a name with its extension", ["keeper.TVR", "/keep"],
     {"keeper.TVR": KEEPER}, 0, run_of(b"keeper.TVR", b""), b""),
    ("-x is a script name", ["-x"], {"-x.TVR": HELLO}, 0, run_of(b"-x.TVR"), b""),
    ("-x is no option and no script: refused", ["-x"], {}, 2, b"", unknown(b"-x")),
    ("-- ends the options", ["--", "-x"], {"-x.TVR": HELLO}, 0, run_of(b"-x.TVR"), b""),
    ("-- then --help is a script name", ["--", "--help"], {"--help.TVR": HELLO}, 0,
     run_of(b"--help.TVR"), b""),
    ("an option after the name is an argument", ["hello", "--version"], {"hello.TVR": HELLO}, 0,
     run_of(b"hello.TVR"), after_name(b"options go before NAME: '--version' ignored")),
    ("--no-clear changes nothing else", ["--no-clear", "hello"], {"hello.TVR": HELLO}, 0,
     run_of(b"hello.TVR"), b""),
    ("options then -- then the name", ["--no-clear", "--", "hello"], {"hello.TVR": HELLO}, 0,
     run_of(b"hello.TVR"), b""),
    ("-- alone is no name", ["--"], {}, 1, run_of(b".TVR", NOT_FOUND),
     b"usage: talvero [OPTION]... NAME [/keep]\n" + MORE),

    # Mistyped options: refused before anything is shown, unless a script of that name exists.
    ("-v: -V and -h are both one edit away, so no guess", ["-v"], {}, 2, b"", unknown(b"-v")),
    ("--bogus: nothing near", ["--bogus"], {}, 2, b"", unknown(b"--bogus")),
    ("-hV: -h and -V both one edit away", ["-hV"], {}, 2, b"", unknown(b"-hV")),
    ("--hel: one edit from --help", ["--hel"], {}, 2, b"", unknown(b"--hel", b"--help")),
    ("--versions: one edit from --version", ["--versions"], {}, 2, b"", unknown(b"--versions",
                                                                                  b"--version")),
    ("--no-cleer: a changed letter", ["--no-cleer", "hello"], {"hello.TVR": HELLO}, 2, b"",
     unknown(b"--no-cleer", b"--no-clear")),
    ("--codepag=437: the name before = is guessed", ["--codepag=437", "hello"],
     {"hello.TVR": HELLO}, 2, b"", unknown(b"--codepag=437", b"--codepage")),
    ("--help=x: takes no value", ["--help=x"], {}, 2, b"", valueless(b"--help")),
    ("--strict=yes: takes no value", ["--strict=yes", "--check", "hello"], {"hello.TVR": HELLO},
     2, b"", valueless(b"--strict")),
    ("--stirct: two letters swapped", ["--stirct", "--check", "hello"], {"hello.TVR": HELLO}, 2,
     b"", unknown(b"--stirct", b"--strict")),
    ("--verison: two letters swapped", ["--verison"], {}, 2, b"",
     unknown(b"--verison", b"--version")),
    ("--lps: one edit from --lsp", ["--lps"], {}, 2, b"", unknown(b"--lps", b"--lsp")),
    ("--keep before NAME: /keep, after NAME", ["--keep", "hello"], {"hello.TVR": HELLO}, 2, b"",
     unknown(b"--keep", b"'/keep', after NAME")),
    ("--check=yes: takes no value", ["--check=yes", "hello"], {"hello.TVR": HELLO}, 2, b"",
     valueless(b"--check")),
    ("--bogus as a script that exists runs", ["--bogus"], {"--bogus.TVR": HELLO}, 0,
     run_of(b"--bogus.TVR"), b""),
    ("-v runs -V.TVR, found as DOS finds it", ["-v"], {"-V.TVR": HELLO}, 0, run_of(b"-v.TVR"),
     b""),
    ("--help=x as a script that exists runs", ["--help=x"], {"--HELP=X.tvr": HELLO}, 0,
     run_of(b"--help=x.TVR"), b""),
    ("a directory -x.TVR is no script", ["-x"], {"-x.TVR/": None}, 2, b"", unknown(b"-x")),

    # Arguments after NAME: the run is as before; standard error says what was not used.
    ("/KEEP: not /keep, and the .var files went", ["keeper", "/KEEP"], {"keeper.TVR": KEEPER},
     0, run_of(b"keeper.TVR", DELETING),
     after_name(b"'/KEEP' is not /keep: the .var files were deleted")),
    ("/KEEP: only the .ret files went", ["returner", "/KEEP"],
     {"returner.TVR": RETURNER, "#ret": RET_PROGRAM}, 0, run_of(b"returner.TVR", DELETING),
     after_name(b"'/KEEP' is not /keep: the .ret files were deleted")),
    ("/KEEP: both went", ["both", "/KEEP"], {"both.TVR": BOTH, "#ret": RET_PROGRAM}, 0,
     run_of(b"both.TVR", DELETING),
     after_name(b"'/KEEP' is not /keep: the .var and .ret files were deleted")),
    ("/KEEP: a program that left no .ret file: nothing went", ["returner", "/KEEP"],
     {"returner.TVR": RETURNER, "#ret": b"#!/bin/sh\n"}, 0, run_of(b"returner.TVR", DELETING),
     after_name(b"'/KEEP' is not /keep")),
    ("/keeps with nothing to delete", ["hello", "/keeps"], {"hello.TVR": HELLO}, 0,
     run_of(b"hello.TVR"), after_name(b"'/keeps' is not /keep")),
    ("/Keep after an error: nothing deleted", ["unended", "/Keep"], {"unended.TVR": UNENDED}, 1,
     run_of(b"unended.TVR", b"x\nENDDISPLAY command not found!\n"),
     ended(b"unended.TVR", 2, b"unended") + after_name(b"'/Keep' is not /keep")),
    ("an option and its value after NAME", ["hello", "--codepage", "437"], {"hello.TVR": HELLO},
     0, run_of(b"hello.TVR"), after_name(b"options go before NAME: '--codepage 437' ignored")),
    ("--codepage=850 after NAME", ["hello", "--codepage=850"], {"hello.TVR": HELLO}, 0,
     run_of(b"hello.TVR"), after_name(b"options go before NAME: '--codepage=850' ignored")),
    ("any other argument", ["hello", "extra"], {"hello.TVR": HELLO}, 0, run_of(b"hello.TVR"),
     after_name(b"argument 'extra' ignored")),
    ("/keep counts, what follows it does not", ["keeper", "/keep", "-x", "--trace"],
     {"keeper.TVR": KEEPER}, 0, run_of(b"keeper.TVR", b""),
     after_name(b"argument '-x' ignored") +
     after_name(b"options go before NAME: '--trace' ignored")),
    ("/keep third keeps the files too", ["keeper", "x", "/keep"], {"keeper.TVR": KEEPER}, 0,
     run_of(b"keeper.TVR", b""), after_name(b"argument 'x' ignored")),
    ("/keep after an option keeps the files", ["keeper", "--no-clear", "/keep"],
     {"keeper.TVR": KEEPER}, 0, run_of(b"keeper.TVR", b""),
     after_name(b"options go before NAME: '--no-clear' ignored")),
    ("/keep is never an option's value after NAME", ["keeper", "--codepage", "/keep"],
     {"keeper.TVR": KEEPER}, 0, run_of(b"keeper.TVR", b""),
     after_name(b"options go before NAME: '--codepage' ignored")),
    ("--keep after NAME is taken for /keep, and said", ["keeper", "--keep"],
     {"keeper.TVR": KEEPER}, 0, run_of(b"keeper.TVR", DELETING),
     after_name(b"'--keep' is not /keep: the .var files were deleted")),
    ("an option and its value after NAME, together", ["hello", "--format", "json"],
     {"hello.TVR": HELLO}, 0, run_of(b"hello.TVR"),
     after_name(b"options go before NAME: '--format json' ignored")),
    ("--strict=yes after NAME is an option", ["hello", "--strict=yes"], {"hello.TVR": HELLO}, 0,
     run_of(b"hello.TVR"), after_name(b"options go before NAME: '--strict=yes' ignored")),

    # Under --check an option after NAME is refused: the status is what CI reads.
    ("--check NAME --strict", ["--check", "hello.TVR", "--strict"], {"hello.TVR": HELLO}, 2,
     b"", b"talvero: options go before NAME: '--strict' refused\n" + MORE),
    ("--check NAME --format json", ["--check", "hello", "--format", "json"],
     {"hello.TVR": HELLO}, 2, b"",
     b"talvero: options go before NAME: '--format json' refused\n" + MORE),
    ("--check NAME --ignore=TVR207", ["--check", "hello", "--ignore=TVR207"],
     {"hello.TVR": HELLO}, 2, b"",
     b"talvero: options go before NAME: '--ignore=TVR207' refused\n" + MORE),
    ("--check NAME --stirct: a mistyped option, not a script", ["--check", "hello", "--stirct"],
     {"hello.TVR": HELLO}, 2, b"", unknown(b"--stirct", b"--strict")),
    ("--check NAME -x: a script -x.TVR is checked", ["--check", "mixed", "-x"],
     {"Mixed.tvr": MISTYPED, "-x.TVR": MISTYPED}, 0,
     b"Mixed.tvr" + MISTYPED_FINDING + b"-x.TVR" + MISTYPED_FINDING + b"0 errors, 2 warnings\n",
     b""),

    # The options that mean something only with --check are refused without it.
    ("--strict without --check", ["--strict", "hello"], {"hello.TVR": HELLO}, 2, b"",
     needs_check(b"--strict")),
    ("--format json without --check", ["--format", "json", "hello"], {"hello.TVR": HELLO}, 2,
     b"", needs_check(b"--format")),
    ("--ignore=TVR207 without --check", ["--ignore=TVR207", "hello"], {"hello.TVR": HELLO}, 2,
     b"", needs_check(b"--ignore")),
    ("--strict before --check", ["--strict", "--check", "mixed"], {"Mixed.tvr": MISTYPED}, 1,
     b"Mixed.tvr" + MISTYPED_FINDING + b"0 errors, 1 warning\n", b""),

    # Where a run ended, in the words of the command line; for a script not there, the names
    # looked for.
    ("a failed run says where it ended", ["sub/LongScriptName"],
     {"sub/": None, "sub/LONGSCRI.TVR": UNENDED}, 1,
     run_of(b"sub/LongScriptName.TVR", b"x\nENDDISPLAY command not found!\n"),
     ended(b"sub/LONGSCRI.TVR", 2, b"sub/LongScriptName")),
    ("a name a shell must quote is quoted", ["it's here"], {"it's here.TVR": UNENDED}, 1,
     run_of(b"it's here.TVR", b"x\nENDDISPLAY command not found!\n"),
     ended(b"it's here.TVR", 2, b"'it'\\''s here'")),
    ("a name that reads as an option comes after --", ["--", "-u"], {"-u.TVR": UNENDED}, 1,
     run_of(b"-u.TVR", b"x\nENDDISPLAY command not found!\n"), ended(b"-u.TVR", 2, b"-- -u")),
    ("no script: the names looked for", ["nosuch"], {}, 1, run_of(b"nosuch.TVR", NOT_FOUND),
     no_script(b"nosuch", b"nosuch.TVR")),
    ("no script of a long name: its 8 characters too", ["sub/LongScriptName"], {"sub/": None},
     1, run_of(b"sub/LongScriptName.TVR", NOT_FOUND),
     no_script(b"sub/LongScriptName", b"sub/LongScriptName.TVR and sub/LongScri.TVR")),
    ("no script given with its extension", ["gone.tvr"], {}, 1, run_of(b"gone.tvr.TVR", NOT_FOUND),
     no_script(b"gone.tvr", b"gone.tvr.TVR and gone.tvr")),

    # A program that cannot start: why, after the language's message, then where the run ended.
    ("a program beside the script, run from another folder", ["sub/calls"],
     {"sub/": None, "sub/calls.TVR": CALLS, "sub/#helper": HELPER}, 1,
     run_of(b"sub/calls.TVR", NO_HELPER),
     b"talvero: #helper: not found in the current directory (there is sub/#helper, beside the "
     b"script)\n" + ended(b"sub/calls.TVR", 2, b"sub/calls")),
    ("a program for Windows only", ["calls"], {"calls.TVR": CALLS, "#Helper.BAT": b"@echo x\r\n"},
     1, run_of(b"calls.TVR", NO_HELPER),
     b"talvero: #helper: not found in the current directory (there is #Helper.BAT, which is for "
     b"Windows)\n" + ended(b"calls.TVR", 2, b"calls")),
    ("a program whose #! line names what is not there", ["calls"],
     {"calls.TVR": CALLS, "#helper": b"#!/no/such/sh\necho x\n"}, 1, run_of(b"calls.TVR", NO_HELPER),
     b"talvero: #helper: its '#!' line names /no/such/sh, which is not there\n" +
     ended(b"calls.TVR", 2, b"calls")),

    # Findings and traces name the file opened, so an editor's jump to FILE:LINE lands.
    ("--check names the file as on disk", ["--check", "mixed"], {"Mixed.tvr": MISTYPED}, 0,
     b"Mixed.tvr" + MISTYPED_FINDING + b"0 errors, 1 warning\n", b""),
    ("--check of a long name names the 8-character file", ["--check", "LongScriptName"],
     {"LONGSCRI.TVR": MISTYPED}, 0, b"LONGSCRI.TVR" + MISTYPED_FINDING +
     b"0 errors, 1 warning\n", b""),
    ("--check keeps the path as typed", ["--check", "sub/mixed"],
     {"sub/": None, "sub/Mixed.tvr": MISTYPED}, 0,
     b"sub/Mixed.tvr" + MISTYPED_FINDING + b"0 errors, 1 warning\n", b""),
    ("--check of several names: the worst status", ["--check", "mixed", "unended"],
     {"Mixed.tvr": MISTYPED, "unended.TVR": UNENDED}, 1,
     b"Mixed.tvr" + MISTYPED_FINDING + b"unended.TVR:2: error: ENDDISPLAY command not found! [TVR103]\n"
     b"1 error, 1 warning\n", b""),
    ("--check of a name that cannot be found among others", ["--check", "gone", "mixed"],
     {"Mixed.tvr": MISTYPED}, 2, b"Mixed.tvr" + MISTYPED_FINDING + b"0 errors, 1 warning\n",
     b"talvero: cannot read gone.TVR\n"),
    ("--check: /keep after the name is no script", ["--check", "mixed", "/keep"],
     {"Mixed.tvr": MISTYPED}, 0, b"Mixed.tvr" + MISTYPED_FINDING + b"0 errors, 1 warning\n",
     b""),
    ("--trace names the file as on disk, Interpreting the name as typed", ["--trace", "mixed"],
     {"Mixed.tvr": MISTYPED}, 0, run_of(b"mixed.TVR", b""),
     b"Mixed.tvr:2: ddisplay\nMixed.tvr:3: endprogram\n"),
    ("--trace of a long name and an error", ["--trace", "sub/LongScriptName"],
     {"sub/": None, "sub/LONGSCRI.TVR": UNENDED}, 1,
     run_of(b"sub/LongScriptName.TVR", b"x\nENDDISPLAY command not found!\n"),
     b"sub/LONGSCRI.TVR:2: display\nsub/LONGSCRI.TVR:2: error: ENDDISPLAY command not found!\n"),
]


def make_files(work, files):
    for name, content in files.items():
        path = os.path.join(work, name)
        if name.endswith("/"):
            os.makedirs(path, exist_ok=True)
        else:
            with open(path, "wb") as f:
                f.write(content)
            if name.startswith("#"):
                os.chmod(path, 0o755)


def talvero_run(command, cwd, env=None):
    return subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=30, start_new_session=True, env=env)


def check(label, proc, status, stdout, stderr, failures):
    got = (proc.returncode, proc.stdout, proc.stderr)
    if got != (status, stdout, stderr):
        failures.append("%s: got %r, wanted %r" % (label, got, (status, stdout, stderr)))
        return 0
    return 1


def help_and_version(talvero, version, failures):
    """Each of -h, --help, -V, --version: status 0, its text alone, nothing else written."""
    passed = 0
    for option in ("-h", "--help", "-?", "/?"):
        proc = talvero_run([talvero, option, "ignored"], "/")
        out = proc.stdout.decode()
        wanted = ["usage: talvero [OPTION]... NAME [/keep]", "/keep", "-h, --help",
                  "-V, --version", "--no-clear", "--check", "--trace", "--codepage", "--"]
        lacking = [w for w in wanted if w not in out]
        lacking += ["a line of at most 79 columns: %r" % line for line in out.split("\n")
                    if len(line) > 79]
        if (proc.returncode, proc.stderr) != (0, b"") or not out.startswith(wanted[0]) or \
                lacking or b"T.A.L.V.E.R.O." in proc.stdout:
            failures.append("%s: status %d, lacks %s, stderr %r, stdout %r" % (
                option, proc.returncode, lacking, proc.stderr, out))
        else:
            passed += 1
    for option in ("-V", "--version"):
        proc = talvero_run([talvero, option], "/")
        passed += check(option, proc, 0, (VERSION_LINES % version).encode(), b"", failures)
    proc = talvero_run([talvero, "--no-clear", "--help"], "/")
    passed += check("--help after another option", proc, 0,
                    talvero_run([talvero, "--help"], "/").stdout, b"", failures)
    passed += check("the whole help text", talvero_run([talvero, "--help"], "/"), 0, HELP, b"",
                    failures)
    return passed, 8


def refused(talvero, version, failures):
    """An option lacking its value is refused before anything is written to standard output."""
    proc = talvero_run([talvero, "--codepage"], "/")
    ok = proc.returncode == 2 and proc.stdout == b"" and proc.stderr.endswith(MORE)
    if not ok:
        failures.append("--codepage without a value: %r" % ((proc.returncode, proc.stdout,
                                                             proc.stderr),))
    passed = 1 if ok else 0
    for args in (["--codepage"], ["--codepage="], ["--no-clear", "--codepage"]):
        passed += check(" ".join(args) + ": the whole refusal", talvero_run([talvero] + args, "/"),
                        2, b"", NEEDS_CODEPAGE + MORE, failures)
    return passed, 4


# Each way of writing to standard output, on a device where every write fails.
FULL_OUTPUT = [("a run", ["hello"]), ("a check", ["--check", "hello"]), ("--help", ["--help"]),
               ("--version", ["--version"])]


def full_output(talvero, version, failures):
    """A failed write to standard output ends every command line alike: status 1 and why."""
    passed = 0
    wanted = (1, b"talvero: error writing standard output: No space left on device\n")
    with tempfile.TemporaryDirectory(prefix="talvero-cli-") as work:
        make_files(work, {"hello.TVR": HELLO})
        for label, args in FULL_OUTPUT:
            with open("/dev/full", "wb") as full:
                proc = subprocess.run([talvero] + args, cwd=work, stdin=subprocess.DEVNULL,
                                      stdout=full, stderr=subprocess.PIPE, timeout=30,
                                      start_new_session=True)
            if (proc.returncode, proc.stderr) == wanted:
                passed += 1
            else:
                failures.append("%s on /dev/full: got %r, wanted %r" % (
                    label, (proc.returncode, proc.stderr), wanted))
    return passed, len(FULL_OUTPUT)


def shebang(talvero, version, failures):
    """An executable script with a #!/usr/bin/env talvero line, run by its path, from PATH."""
    passed = 0
    env = dict(os.environ, PATH=os.path.dirname(talvero) + os.pathsep + os.environ["PATH"])
    with tempfile.TemporaryDirectory(prefix="talvero-cli-") as work:
        make_files(work, {"bin/": None, "bin/hello.TVR": SHEBANG, "here.TVR": SHEBANG})
        for name in ("bin/hello.TVR", "here.TVR"):
            os.chmod(os.path.join(work, name), 0o755)
        proc = talvero_run(["./here.TVR"], work, env)
        passed += check("./here.TVR", proc, 0, run_of(b"./here.TVR"), b"", failures)
        proc = talvero_run(["./bin/hello.TVR"], work, env)
        passed += check("./bin/hello.TVR", proc, 0, run_of(b"./bin/hello.TVR"), b"", failures)
        proc = talvero_run(["hello.TVR"], work,
                           dict(env, PATH=os.path.join(work, "bin") + os.pathsep + env["PATH"]))
        passed += check("hello.TVR found along PATH", proc, 0,
                        run_of(os.path.join(work, "bin/hello.TVR").encode()), b"", failures)
    return passed, 3


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    talvero, version = os.path.abspath(sys.argv[1]), sys.argv[2]
    failures = []
    passed = 0
    for label, args, files, status, stdout, stderr in CASES:
        with tempfile.TemporaryDirectory(prefix="talvero-cli-") as work:
            make_files(work, files)
            proc = talvero_run([talvero] + args, work)
            passed += check(label, proc, status, stdout, stderr, failures)
            # "/keep" anywhere after the name keeps the files.
            kept = "keeper.TVR" in files and "/keep" in args and status == 0
            if kept and not os.path.exists(os.path.join(work, "v.var")):
                failures.append("%s: v.var was deleted" % label)
    total = len(CASES)
    for part in (help_and_version, shebang, refused, full_output):
        part_passed, part_total = part(talvero, version, failures)
        passed, total = passed + part_passed, total + part_total
    return report(failures, passed, total)

if __name__ == "__main__":
    sys.exit(main())
