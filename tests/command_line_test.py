#!/usr/bin/env python3
"""Runs the talvero binary with the command lines a user types: options, names, paths, #! scripts.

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


def run_of(shown, body=b"hello\n"):
    """The output of a run: banner, the Interpreting line with the name shown, the body."""
    return BANNER + b"Interpreting " + shown + b"...\n\n\n" + body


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
    ("a directory with the extension is no script", ["dir.TVR"], {"dir.TVR/": None}, 1,
     run_of(b"dir.TVR.TVR", NOT_FOUND), b""),
    ("a file not ending in .TVR is not taken", ["hello.txt"], {"hello.txt": HELLO}, 1,
     run_of(b"hello.txt.TVR", NOT_FOUND), b""),
    ("/keep after a name with its extension", ["keeper.TVR", "/keep"],
     {"keeper.TVR": KEEPER}, 0, run_of(b"keeper.TVR", b""), b""),
    ("-x is a script name", ["-x"], {"-x.TVR": HELLO}, 0, run_of(b"-x.TVR"), b""),
    ("-x is looked for as -x.TVR", ["-x"], {}, 1, run_of(b"-x.TVR", NOT_FOUND), b""),
    ("-- ends the options", ["--", "-x"], {"-x.TVR": HELLO}, 0, run_of(b"-x.TVR"), b""),
    ("-- then --help is a script name", ["--", "--help"], {"--help.TVR": HELLO}, 0,
     run_of(b"--help.TVR"), b""),
    ("an option after the name is an argument", ["hello", "--version"], {"hello.TVR": HELLO}, 0,
     run_of(b"hello.TVR"), b""),
    ("--no-clear changes nothing else", ["--no-clear", "hello"], {"hello.TVR": HELLO}, 0,
     run_of(b"hello.TVR"), b""),
    ("options then -- then the name", ["--no-clear", "--", "hello"], {"hello.TVR": HELLO}, 0,
     run_of(b"hello.TVR"), b""),
    ("-- alone is no name", ["--"], {}, 1, run_of(b".TVR", NOT_FOUND),
     b"usage: talvero [OPTION]... NAME [/keep]\n" + MORE),
]


def make_files(work, files):
    for name, content in files.items():
        path = os.path.join(work, name)
        if name.endswith("/"):
            os.makedirs(path, exist_ok=True)
        else:
            with open(path, "wb") as f:
                f.write(content)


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
    for option in ("-h", "--help"):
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
        passed += check(option, proc, 0, ("talvero %s\n" % version).encode(), b"", failures)
    proc = talvero_run([talvero, "--no-clear", "--help"], "/")
    passed += check("--help after another option", proc, 0,
                    talvero_run([talvero, "--help"], "/").stdout, b"", failures)
    return passed, 5


def refused(talvero, version, failures):
    """An option lacking its value is refused before anything is written to standard output."""
    proc = talvero_run([talvero, "--codepage"], "/")
    ok = proc.returncode == 2 and proc.stdout == b"" and proc.stderr.endswith(MORE)
    if not ok:
        failures.append("--codepage without a value: %r" % ((proc.returncode, proc.stdout,
                                                             proc.stderr),))
    return (1 if ok else 0), 1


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
            if "/keep" in args and not os.path.exists(os.path.join(work, "v.var")):
                failures.append("%s: v.var was deleted" % label)
    total = len(CASES)
    for part in (help_and_version, shebang, refused, full_output):
        part_passed, part_total = part(talvero, version, failures)
        passed, total = passed + part_passed, total + part_total
    return report(failures, passed, total)

if __name__ == "__main__":
    sys.exit(main())
