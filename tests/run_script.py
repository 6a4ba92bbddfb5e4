#!/usr/bin/env python3
"""Runs one talvero test script and checks the expectations written above its beginprogram line.

Usage: run_script.py TALVERO SCRIPT.TVR

The lines above beginprogram are never executed, so a script carries its own case there, one
directive a line ("key: value"); lines that are no directive are free text. Values marked (esc)
take Python escapes such as \\n, \\r, \\t, \\x1a.

  expect: TEXT            one line of standard output after the start-up lines (TEXT and a LF)
  expect-raw: TEXT        (esc) output with no line end added, e.g. a prompt
  expect-repeat: N TEXT   N lines of TEXT, as N expect lines would give
  status: N               exit status (default 0)
  name: NAME              first argument instead of the script's own base name
  args: A B ...           further arguments
  options: A B ...        options, before the first argument
  env: NAME=VALUE         set in the run's environment (TALVERO_CODEPAGE is unset unless set so)
  no-args:                run with no argument at all
  script-as: FILE         copy the script into the run directory under this name
  stdin: TEXT             (esc) appended to standard input; "stdin-kind: file" makes it a file,
                          otherwise it is a pipe; without stdin lines input is empty
  file: NAME = TEXT       (esc) a file written before the run ("file: NAME =" for an empty one)
  program: NAME = TEXT    (esc) a file written before the run, with its run bit set
  dir: NAME               a directory made before the run
  fifo: NAME              a FIFO made before the run, with no writer
  mode: NAME = OCTAL      permission bits given to a file made before the run
  limit-fsize: BYTES      RLIMIT_FSIZE of the run
  limit-stack: BYTES      RLIMIT_STACK of the run
  link: NAME = TARGET     a symbolic link made before the run
  stdout-to: PATH         standard output goes there (e.g. /dev/full) instead of being checked
  stdout-kind: closed-pipe   standard output is a pipe whose reading end is closed
  expect-stderr: TEXT     (esc) standard error, whole (default: must be empty)
  expect-file: NAME = TEXT   (esc) a file left behind with exactly this content
  expect-no-file: NAME    no such file left behind
  expect-mode: NAME = OCTAL  a file left behind with exactly these permission bits
  expect-dir: NAMES       exactly these names left in the run directory (sorted, blank-separated)
  no-header:              do not check the five start-up lines
  windows-program: NAME = TEXT   (esc) on Windows, a program file (a .bat or .cmd) written
                          before the run in place of every "program:" file
  windows-copy: NAME = PROGRAM   on Windows, a test program of TALVERO_TEST_PROGRAMS copied in
                          as NAME, also in place of every "program:" file
  windows-skip: REASON    on Windows the case is skipped (status 77) for this reason

Against a Windows build (TALVERO_TEST_SYSTEM=windows, talvero.exe run through Wine) a case
skips when it needs what only POSIX has: a #! program without a Windows twin, a FIFO, a
resource limit, a symbolic link, a device or a closed pipe as standard output (SIGPIPE),
permission bits, or a locale. What a Windows program writes
to standard output ends its lines with CR LF, as cmd's echo does; in such a case CR LF counts
as LF.
"""
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile

DIRECTIVE = re.compile(r"^\s*([a-z-]+):(?: (.*))?$")

# Directives that only POSIX can set up.
POSIX_ONLY = ("fifo", "limit-fsize", "limit-stack", "link", "stdout-to", "stdout-kind",
              "expect-mode")
# A POSIX locale sets the terminal's character set; on Windows that is the console's code page.
POSIX_LOCALE = ("LC_ALL", "LC_CTYPE", "LANG")
ON_WINDOWS = os.environ.get("TALVERO_TEST_SYSTEM") == "windows"


def unescape(text):
    return text.encode("latin-1").decode("unicode_escape").encode("latin-1")


def name_and_text(value):
    """NAME = TEXT; a bare "NAME =" stands for an empty text."""
    if value.endswith(" =") and " = " not in value:
        return value[:-2], ""
    name, _, text = value.partition(" = ")
    return name, text


def parse(script_bytes):
    case = {"expect": b"", "status": 0, "args": [], "stdin": None, "stdin_kind": "pipe",
            "files": [], "dirs": [], "expect_files": [], "expect_no_files": [],
            "expect_dir": None, "stderr": b"", "options": [], "env": {}, "name": None,
            "script_as": None, "no_args": False, "fsize": None, "stack": None, "links": [],
            "stdout_to": None, "header": True, "fifos": [], "modes": [], "expect_modes": [],
            "stdout_kind": None, "windows_files": [], "windows_copies": [], "windows_skip": None,
            "posix_only": []}
    for raw in script_bytes.split(b"\n"):
        line = raw.rstrip(b"\r").decode("latin-1")
        if line.strip().lower() == "beginprogram":
            return case
        m = DIRECTIVE.match(line)
        if not m:
            continue
        key, value = m.group(1), m.group(2) or ""
        if key == "expect":
            case["expect"] += value.encode("latin-1") + b"\n"
        elif key == "expect-raw":
            case["expect"] += unescape(value)
        elif key == "expect-repeat":
            count, _, text = value.partition(" ")
            case["expect"] += (text.encode("latin-1") + b"\n") * int(count)
        elif key == "status":
            case["status"] = int(value)
        elif key == "name":
            case["name"] = value
        elif key == "args":
            case["args"] = value.split()
        elif key == "options":
            case["options"] = value.split()
        elif key == "env":
            name, _, text = value.partition("=")
            case["env"][name] = text
            if name in POSIX_LOCALE:
                case["posix_only"].append("env: " + name)
        elif key == "no-args":
            case["no_args"] = True
        elif key == "script-as":
            case["script_as"] = value
        elif key == "stdin":
            case["stdin"] = (case["stdin"] or b"") + unescape(value)
        elif key == "stdin-kind":
            case["stdin_kind"] = value
        elif key in ("file", "program"):
            name, text = name_and_text(value)
            case["files"].append((name, unescape(text), key == "program"))
        elif key == "dir":
            case["dirs"].append(value)
        elif key == "fifo":
            case["fifos"].append(value)
        elif key in ("mode", "expect-mode"):
            name, text = name_and_text(value)
            case["modes" if key == "mode" else "expect_modes"].append((name, int(text, 8)))
        elif key == "stdout-kind":
            case["stdout_kind"] = value
        elif key == "limit-fsize":
            case["fsize"] = int(value)
        elif key == "limit-stack":
            case["stack"] = int(value)
        elif key == "link":
            case["links"].append(name_and_text(value))
        elif key == "stdout-to":
            case["stdout_to"] = value
        elif key == "expect-stderr":
            case["stderr"] = unescape(value)
        elif key == "expect-file":
            name, text = name_and_text(value)
            case["expect_files"].append((name, unescape(text)))
        elif key == "expect-no-file":
            case["expect_no_files"].append(value)
        elif key == "expect-dir":
            case["expect_dir"] = sorted(value.split())
        elif key == "no-header":
            case["header"] = False
        elif key == "windows-program":
            name, text = name_and_text(value)
            case["windows_files"].append((name, unescape(text)))
        elif key == "windows-copy":
            case["windows_copies"].append(name_and_text(value))
        elif key == "windows-skip":
            case["windows_skip"] = value
        if key in POSIX_ONLY:
            case["posix_only"].append(key)
    return case  # a script without beginprogram: every line may be a directive


def header(first_argument):
    return [b"", b"Interpreting " + first_argument.encode("latin-1") + b".TVR...", b"", b""]


def windows_skip_reason(case):
    """Why a case cannot run against a Windows build; None when it can."""
    if case["windows_skip"]:
        return case["windows_skip"]
    if case["posix_only"]:
        return "%s: sets up what only POSIX has" % ", ".join(sorted(set(case["posix_only"])))
    programs = [name for name, _, runnable in case["files"] if runnable]
    if programs and not case["windows_files"] and not case["windows_copies"]:
        return "%s: a POSIX program with no Windows twin" % ", ".join(programs)
    return None


def use_windows_programs(case, work):
    """The Windows programs of a case in place of its POSIX ones."""
    case["files"] = [f for f in case["files"] if not f[2]]
    case["files"] += [(name, text, False) for name, text in case["windows_files"]]
    for name, program in case["windows_copies"]:
        os.makedirs(os.path.dirname(os.path.join(work, name)), exist_ok=True)
        shutil.copyfile(os.path.join(os.environ["TALVERO_TEST_PROGRAMS"], program + ".exe"),
                        os.path.join(work, name))


def run(talvero, script_path):
    with open(script_path, "rb") as f:
        script_bytes = f.read()
    case = parse(script_bytes)
    base = os.path.splitext(os.path.basename(script_path))[0]
    failures = []
    with tempfile.TemporaryDirectory(prefix="talvero-script-") as work:
        script_file = case["script_as"] or base + ".TVR"
        with open(os.path.join(work, script_file), "wb") as f:
            f.write(script_bytes)
        for d in case["dirs"]:
            os.makedirs(os.path.join(work, d), exist_ok=True)
        if ON_WINDOWS:
            use_windows_programs(case, work)
        for name, target in case["links"]:
            os.symlink(target, os.path.join(work, name))
        for name, text, runnable in case["files"]:
            path = os.path.join(work, name)
            with open(path, "wb") as f:
                f.write(text)
            if runnable:
                os.chmod(path, 0o755)
        for name in case["fifos"]:
            os.mkfifo(os.path.join(work, name))
        for name, mode in case["modes"]:
            os.chmod(os.path.join(work, name), mode)
        first = case["name"] if case["name"] is not None else base
        argv = [talvero] + case["options"]
        argv += [] if case["no_args"] else [first] + case["args"]
        env = {k: v for k, v in os.environ.items() if k != "TALVERO_CODEPAGE"}
        env.update(case["env"])
        if case["no_args"]:
            first = ""

        stdin = subprocess.DEVNULL
        stdin_file = None
        if case["stdin"] is not None and case["stdin_kind"] == "file":
            stdin_file = tempfile.TemporaryFile()
            stdin_file.write(case["stdin"])
            stdin_file.seek(0)
            stdin = stdin_file
        elif case["stdin"] is not None:
            stdin = subprocess.PIPE

        def limits():
            if case["fsize"] is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (case["fsize"], case["fsize"]))
            if case["stack"] is not None:
                resource.setrlimit(resource.RLIMIT_STACK, (case["stack"], case["stack"]))

        out_path = case["stdout_to"] or os.path.join(tempfile.gettempdir(),
                                                     "talvero-out-%d" % os.getpid())
        if case["stdout_kind"] == "closed-pipe":
            out_path = os.devnull
            case["stdout_to"] = out_path  # nothing to check: nobody reads the pipe
        with open(out_path, "wb") as out:
            if case["stdout_kind"] == "closed-pipe":
                read_end, write_end = os.pipe()
                os.close(read_end)
                out = os.fdopen(write_end, "wb")
            proc = subprocess.Popen(argv, cwd=work, stdin=stdin, stdout=out,
                                    stderr=subprocess.PIPE, preexec_fn=limits, env=env,
                                    start_new_session=True)
            if case["stdout_kind"] == "closed-pipe":
                out.close()
            try:
                _, err = proc.communicate(
                    input=case["stdin"] if stdin == subprocess.PIPE else None, timeout=60)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.communicate()
                return ["the run did not end within 60 seconds"]
        if stdin_file:
            stdin_file.close()
        output = b""
        if not case["stdout_to"]:
            with open(out_path, "rb") as f:
                output = f.read()
            os.unlink(out_path)

        if ON_WINDOWS and (case["windows_files"] or case["windows_copies"]):
            output = output.replace(b"\r\n", b"\n")
        if proc.returncode != case["status"]:
            failures.append("exit status %s, expected %s" % (proc.returncode, case["status"]))
        if err != case["stderr"]:
            failures.append("standard error %r, expected %r" % (err, case["stderr"]))
        if not case["stdout_to"]:
            if case["header"]:
                lines = output.split(b"\n", 5)
                if len(lines) < 6 or not lines[0].startswith(b"T.A.L.V.E.R.O.  ") \
                        or lines[1:5] != header(first):
                    failures.append("start-up lines wrong: %r" % output[:200])
                output = lines[5] if len(lines) == 6 else b""
            if output != case["expect"]:
                failures.append("output differs\n--- expected\n%s\n--- got\n%s" % (
                    case["expect"].decode("latin-1"), output.decode("latin-1")))
        for name, text in case["expect_files"]:
            path = os.path.join(work, name)
            if not os.path.exists(path):
                failures.append("file %s missing" % name)
            else:
                with open(path, "rb") as f:
                    got = f.read()
                if got != text:
                    failures.append("file %s holds %r, expected %r" % (name, got, text))
        for name, mode in case["expect_modes"]:
            path = os.path.join(work, name)
            got = os.stat(path).st_mode & 0o7777 if os.path.exists(path) else None
            if got != mode:
                failures.append("file %s has mode %s, expected %o" % (
                    name, "none" if got is None else "%o" % got, mode))
        for name in case["expect_no_files"]:
            if os.path.lexists(os.path.join(work, name)):
                failures.append("file %s left behind" % name)
        if case["expect_dir"] is not None:
            left = sorted(os.listdir(work))
            if left != case["expect_dir"]:
                failures.append("directory holds %s, expected %s" % (left, case["expect_dir"]))
    return failures


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    name = os.path.basename(sys.argv[2])
    if ON_WINDOWS:
        with open(sys.argv[2], "rb") as f:
            reason = windows_skip_reason(parse(f.read()))
        if reason:
            print("SKIP %s on Windows: %s" % (name, reason))
            return 77
    failures = run(sys.argv[1], sys.argv[2])
    if failures:
        print("FAIL %s" % name)
        for f in failures:
            print("  " + f)
        print("0 passed, 1 failed")
        return 1
    print("PASS %s" % name)
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
