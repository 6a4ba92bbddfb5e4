"""The test-case model: a script's case, written above its beginprogram line, parsed strictly,
laid out in a folder of its own and run there, with extra options where a harness adds them.

The lines above beginprogram are never executed, so a script carries its own case there, one
directive a line ("key: value"); lines that are no directive are free text. A line shaped like a
directive with a key that is not below is refused, so a mistyped key cannot pass silently; only
script text may take that shape: a label that a goto of the script targets, and the keys of
SCRIPT_TEXT_KEYS. Values marked (esc) take Python escapes such as \\n, \\r, \\t, \\x1a.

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
  windows-expect-stderr: TEXT   (esc) on Windows, standard error in place of expect-stderr
  wasm-expect-stderr: TEXT   (esc) on the WebAssembly build, the same
  wasm-helper: NAME = HELPER   on the WebAssembly build, the JavaScript helper
                          tests/wasm/helpers/HELPER.js registered as the program NAME

Against the WebAssembly build (TALVERO_TEST_SYSTEM=wasm, the module run by Node.js through its
JavaScript API, wasm/talvero-node.js) a case skips when it needs what the module's folder in
memory and the page do not have: a program file without a helper twin (the page's programs are
JavaScript helpers),
permission bits, or a terminal whose set is not UTF-8; and, as on Windows, a FIFO, a resource
limit, a symbolic link, a device or a closed pipe as standard output.

Against a Windows build (TALVERO_TEST_SYSTEM=windows, talvero.exe run through Wine) a case
skips when it needs what only POSIX has: a #! program without a Windows twin, a FIFO, a
resource limit, a symbolic link, a device or a closed pipe as standard output (SIGPIPE),
permission bits, or a locale. What a Windows program writes to standard output ends its lines
with CR LF, as cmd's echo does; in such a case CR LF counts as LF.
"""
import json
import os
import re
import resource
import shutil
import stat
import subprocess
import tempfile

DIRECTIVE = re.compile(r"^\s*([a-z-]+):(?: (.*))?$")

# Keys that the script's own comment block gives to talvero itself (the checker's settings).
SCRIPT_TEXT_KEYS = ("check",)

# The prefix of every run folder, which a test program may show with its name masked.
FOLDER_PREFIX = "talvero-script-"

ON_WINDOWS = os.environ.get("TALVERO_TEST_SYSTEM") == "windows"
ON_WASM = os.environ.get("TALVERO_TEST_SYSTEM") == "wasm"
# Keys that only POSIX can set up, and the environment variables of a POSIX locale, which on
# Windows is the console's code page.
POSIX_ONLY_KEYS = ("fifo", "limit-fsize", "limit-stack", "link", "stdout-to", "stdout-kind",
                   "expect-mode")
POSIX_LOCALE = ("LC_ALL", "LC_CTYPE", "LANG")


class CaseError(Exception):
    """A case that cannot be read: the message names the line and what is wrong with it."""


def unescape(text):
    return text.encode("latin-1").decode("unicode_escape").encode("latin-1")


def name_and_text(value):
    """NAME = TEXT; a bare "NAME =" stands for an empty text."""
    if value.endswith(" =") and " = " not in value:
        return value[:-2], ""
    name, _, text = value.partition(" = ")
    return name, text


def script_lines(script_bytes):
    return [raw.rstrip(b"\r").decode("latin-1") for raw in script_bytes.split(b"\n")]


def goto_targets(lines):
    """The lines that a goto of the script names (the next line that is not blank), as a label
    search compares them."""
    targets = set()
    for i, line in enumerate(lines):
        if line.strip().lower() == "goto":
            target = next((t.strip() for t in lines[i + 1:] if t.strip()), "")
            targets.add(target.lower())
    return targets


class Result:
    """What one run gave: status, standard output (None where it went elsewhere), standard
    error, or the reason it did not end."""

    def __init__(self, status, stdout, stderr, timed_out=False):
        self.status, self.stdout, self.stderr, self.timed_out = status, stdout, stderr, timed_out


class Case:
    def __init__(self, script_bytes, base):
        self.script = script_bytes
        self.base = base
        self.expect = b""
        self.status = 0
        self.args, self.options = [], []
        self.env = {}
        self.name = self.script_as = None
        self.no_args = False
        self.stdin, self.stdin_kind = None, "pipe"
        self.files, self.dirs, self.fifos, self.links, self.modes = [], [], [], [], []
        self.fsize = self.stack = None
        self.stdout_to = self.stdout_kind = None
        self.stderr = b""
        self.own_stderr = False  # this system's expect-stderr line was given
        self.expect_files, self.expect_no_files, self.expect_modes = [], [], []
        self.expect_dir = None
        self.header = True
        self.windows_files, self.windows_copies = [], []
        self.windows_skip = None
        self.wasm_helpers = []
        self.posix_only = []  # what the case sets up that only POSIX has

    @property
    def first_argument(self):
        """The script's name as the command line gives it ("" when none is given)."""
        if self.no_args:
            return ""
        return self.name if self.name is not None else self.base

    @property
    def stdout_checked(self):
        return self.stdout_to is None and self.stdout_kind is None

    def take(self, key, value):
        """One directive; False when key is none."""
        if key in POSIX_ONLY_KEYS:
            self.posix_only.append(key)
        if key == "env" and value.partition("=")[0] in POSIX_LOCALE:
            self.posix_only.append("env: " + value.partition("=")[0])
        if key == "expect":
            self.expect += value.encode("latin-1") + b"\n"
        elif key == "expect-raw":
            self.expect += unescape(value)
        elif key == "expect-repeat":
            count, _, text = value.partition(" ")
            self.expect += (text.encode("latin-1") + b"\n") * int(count)
        elif key in ("status", "limit-fsize", "limit-stack"):
            setattr(self, {"status": "status", "limit-fsize": "fsize",
                           "limit-stack": "stack"}[key], int(value))
        elif key in ("name", "script-as", "stdin-kind", "stdout-to", "stdout-kind"):
            setattr(self, key.replace("-", "_"), value)
        elif key in ("args", "options"):
            setattr(self, key, value.split())
        elif key == "env":
            name, _, text = value.partition("=")
            self.env[name] = text
        elif key == "no-args":
            self.no_args = True
        elif key == "no-header":
            self.header = False
        elif key == "stdin":
            self.stdin = (self.stdin or b"") + unescape(value)
        elif key in ("file", "program"):
            name, text = name_and_text(value)
            self.files.append((name, unescape(text), key == "program"))
        elif key in ("dir", "fifo", "expect-no-file"):
            getattr(self, {"dir": "dirs", "fifo": "fifos",
                           "expect-no-file": "expect_no_files"}[key]).append(value)
        elif key in ("mode", "expect-mode"):
            name, text = name_and_text(value)
            (self.modes if key == "mode" else self.expect_modes).append((name, int(text, 8)))
        elif key == "link":
            self.links.append(name_and_text(value))
        elif key == "expect-stderr":
            if not self.own_stderr:
                self.stderr = unescape(value)
        elif key in ("windows-expect-stderr", "wasm-expect-stderr"):
            if (ON_WINDOWS, ON_WASM) == (key.startswith("windows"), key.startswith("wasm")):
                self.stderr = unescape(value)
                self.own_stderr = True
        elif key == "expect-file":
            name, text = name_and_text(value)
            self.expect_files.append((name, unescape(text)))
        elif key == "expect-dir":
            self.expect_dir = sorted(value.split())
        elif key == "windows-program":
            name, text = name_and_text(value)
            self.windows_files.append((name, unescape(text)))
        elif key == "windows-copy":
            self.windows_copies.append(name_and_text(value))
        elif key == "windows-skip":
            self.windows_skip = value
        elif key == "wasm-helper":
            self.wasm_helpers.append(name_and_text(value))
        else:
            return False
        return True

    @property
    def has_windows_programs(self):
        return bool(self.windows_files or self.windows_copies)

    def windows_skip_reason(self):
        """Why the case cannot run against a Windows build; None when it can."""
        if self.windows_skip:
            return self.windows_skip
        if self.posix_only:
            return "%s: sets up what only POSIX has" % ", ".join(sorted(set(self.posix_only)))
        programs = [name for name, _, runnable in self.files if runnable]
        if programs and not self.has_windows_programs:
            return "%s: a POSIX program with no Windows twin" % ", ".join(programs)
        return None

    def wasm_skip_reason(self):
        """Why the case cannot run against the WebAssembly build; None when it can."""
        posix_only = [key for key in self.posix_only if not key.startswith("env: ")]
        if posix_only:
            return "%s: sets up what only POSIX has" % ", ".join(sorted(set(posix_only)))
        locales = [name for name in POSIX_LOCALE if name in self.env
                   and not re.search(r"utf-?8", self.env[name], re.IGNORECASE)]
        if locales:
            return "env: %s: the page's character set is always UTF-8" % ", ".join(locales)
        if self.modes:
            return "mode: the folder in memory has no permission bits"
        programs = [name for name, _, runnable in self.files if runnable]
        if programs and not self.wasm_helpers:
            return "%s: a program file with no JavaScript helper twin" % ", ".join(programs)
        return None

    def listing(self):
        """The names expect-dir gives for this system's run: on Windows, where the case has its
        own programs, those in place of its POSIX ones."""
        if self.expect_dir is None or not (ON_WINDOWS and self.has_windows_programs):
            return self.expect_dir
        posix = {name for name, _, runnable in self.files if runnable}
        windows = {name.split("/")[0] for name, _ in self.windows_files + self.windows_copies}
        return sorted((set(self.expect_dir) - posix) | windows)

    def lay_out_windows_programs(self, work):
        """The Windows programs of the case in place of its POSIX ones."""
        for name, text in self.windows_files:
            with open(os.path.join(work, name), "wb") as f:
                f.write(text)
        for name, program in self.windows_copies:
            shutil.copyfile(os.path.join(os.environ["TALVERO_TEST_PROGRAMS"], program + ".exe"),
                            os.path.join(work, name))

    def lay_out(self, work):
        """The run folder as the case describes it: the script, directories, links, files,
        FIFOs and modes."""
        with open(os.path.join(work, self.script_as or self.base + ".TVR"), "wb") as f:
            f.write(self.script)
        for d in self.dirs:
            os.makedirs(os.path.join(work, d), exist_ok=True)
        for name, target in self.links:
            os.symlink(target, os.path.join(work, name))
        for name, text, runnable in self.files:
            if runnable and ON_WINDOWS:
                continue
            path = os.path.join(work, name)
            with open(path, "wb") as f:
                f.write(text)
            if runnable:
                os.chmod(path, 0o755)
        if ON_WINDOWS:
            self.lay_out_windows_programs(work)
        for name in self.fifos:
            os.mkfifo(os.path.join(work, name))
        for name, mode in self.modes:
            os.chmod(os.path.join(work, name), mode)

    def argv(self, talvero, extra=()):
        """Extra options first, then the case's options, its name and its arguments."""
        argv = [talvero] + list(extra) + self.options
        return argv if self.no_args else argv + [self.first_argument] + self.args

    def environment(self):
        env = {k: v for k, v in os.environ.items() if k != "TALVERO_CODEPAGE"}
        env.update(self.env)
        if ON_WASM and self.wasm_helpers:
            helpers = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wasm", "helpers")
            env["TALVERO_HELPER_FILES"] = json.dumps(
                {name: os.path.join(helpers, helper + ".js") for name, helper in self.wasm_helpers})
        return env

    def limits(self):
        if self.fsize is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (self.fsize, self.fsize))
        if self.stack is not None:
            resource.setrlimit(resource.RLIMIT_STACK, (self.stack, self.stack))

    def run(self, talvero, work, extra=(), timeout=60):
        """One run in work, laid out before, with its input, output, environment and limits."""
        with tempfile.TemporaryFile() as stdin_file, tempfile.TemporaryFile() as out_file:
            stdin = subprocess.DEVNULL
            if self.stdin is not None and self.stdin_kind == "file":
                stdin_file.write(self.stdin)
                stdin_file.seek(0)
                stdin = stdin_file
            elif self.stdin is not None:
                stdin = subprocess.PIPE
            with self.standard_output(out_file) as out:
                proc = subprocess.Popen(self.argv(talvero, extra), cwd=work, stdin=stdin,
                                        stdout=out, stderr=subprocess.PIPE,
                                        preexec_fn=self.limits, env=self.environment(),
                                        start_new_session=True)
            try:
                _, err = proc.communicate(
                    input=self.stdin if stdin == subprocess.PIPE else None, timeout=timeout)
            except subprocess.TimeoutExpired:
                proc.kill()
                _, err = proc.communicate()
                return Result(proc.returncode, None, err, timed_out=True)
            out_file.seek(0)
            out = out_file.read() if self.stdout_checked else None
            if out is not None and ON_WINDOWS and self.has_windows_programs:
                out = out.replace(b"\r\n", b"\n")
            return Result(proc.returncode, out, err)

    def standard_output(self, out_file):
        """The run's standard output, closed in this process once the run has it."""
        if self.stdout_kind == "closed-pipe":
            read_end, write_end = os.pipe()
            os.close(read_end)
            return os.fdopen(write_end, "wb")
        if self.stdout_to is not None:
            return open(self.stdout_to, "wb")
        return os.fdopen(os.dup(out_file.fileno()), "wb")


def parse(script_bytes, base="T"):
    """The case above the script's beginprogram line; a script without one: every line."""
    case = Case(script_bytes, base)
    lines = script_lines(script_bytes)
    targets = goto_targets(lines)
    for number, line in enumerate(lines, 1):
        if line.strip().lower() == "beginprogram":
            break
        m = DIRECTIVE.match(line)
        if not m:
            continue
        key, value = m.group(1), m.group(2) or ""
        if case.take(key, value) or key in SCRIPT_TEXT_KEYS or line.strip().lower() in targets:
            continue
        raise CaseError("line %d: unknown key %r in %r" % (number, key, line))
    return case


def load(path):
    with open(path, "rb") as f:
        return parse(f.read(), os.path.splitext(os.path.basename(path))[0])


def left_in(work):
    """Every entry left in work, with what a run can change of it: kind, mode and content."""
    found = {}
    for root, dirs, names in os.walk(work):
        for name in dirs + names:
            path = os.path.join(root, name)
            st = os.lstat(path)
            if stat.S_ISLNK(st.st_mode):
                what = ("link", os.readlink(path))
            elif stat.S_ISREG(st.st_mode):
                with open(path, "rb") as f:
                    what = ("file", st.st_mode & 0o7777, f.read())
            else:
                what = (stat.S_IFMT(st.st_mode), st.st_mode & 0o7777)
            found[os.path.relpath(path, work)] = what
    return found
