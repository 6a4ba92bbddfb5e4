#!/usr/bin/env python3
"""The value store against a plain model of it, on random runs with outside writers between steps.

Usage: value_store_differential_test.py TALVERO [SEQUENCES] [SEED]

Each case is a random script of variable blocks, conditions against literals (equality and
numbers), parameters taken from variable files, and program starts. Between the steps a
program changes the folder as another process would: it rewrites a value file (with the same
bytes, with other bytes, with the same lines in another form), deletes it, renames it to a case
variant or to another value's name, changes its mode, or puts a link, a symbolic link or a
folder in its place. talvero runs the script in one folder; the model runs the same steps in a
twin folder, the plain way: every value write is a new file renamed over the target, every
read reads the file. Both must show the same output and status and leave the same files, with
the same bytes and modes.
"""
import os
import random
import re
import stat
import subprocess
import sys
import tempfile

from report import report

NAMES = ["x", "X", "y", "LongName9", "v0000001", "v0000002"]
VALUES = [["42"], ["43"], ["Abc"], ["42", "43"], [""], ["7 apples"]]
LITERALS = ["42", "43", "abc", "007", "-1", "7"]
COMPARISONS = ["equals", "does not equal", "is more than", "is less than"]
BYTES = ["42\\r\\n", "42\\n", "43\\r\\n", "", "42\\r\\n43\\r\\n", "abc\\r\\n\\032zz", "abc\\r\\n",
         "7 apples\\r\\n"]

# The outside writer: line N of ops is its N-th change. cur NAME is the name the folder holds
# for NAME with letter case ignored (NAME itself when it holds none).
MUTATE = """#!/bin/sh
cur() {
  for f in * .*; do
    [ "$(printf %s "$f" | tr A-Z a-z)" = "$1" ] && { printf %s "$f"; return; }
  done
  printf %s "$1"
}
eval "$(sed -n "${1}p" ops)" 2>/dev/null
exit 0
"""
SHOW = "#!/bin/sh\nprintf '[%s]\\n' \"$@\"\n"
BANNER_LINES = 5


def file_name(name):
    """The value file of a name: its first 8 characters, A-Z lowered, then .var."""
    return "".join(c.lower() if "A" <= c <= "Z" else c for c in name[:8]) + ".var"


def random_change(rng):
    target = file_name(rng.choice(NAMES))
    current = '"$(cur %s)"' % target
    other = file_name(rng.choice(NAMES))
    upper = target.upper() if rng.random() < 0.5 else target[0].upper() + target[1:]
    return rng.choice([
        "printf '%s' > %s" % (rng.choice(BYTES), current),
        "printf '%s' > %s" % (rng.choice(BYTES), current),
        "rm -f %s" % current if rng.random() < 0.3 else "true",
        "[ -e %s ] && mv %s %s" % (current, current, upper),
        "[ -e %s ] && { o=\"$(cur %s)\"; rm -rf \"$o\"; mv %s %s; }" % (
            current, other, current, other),
        "chmod %s %s" % (rng.choice(["600", "640", "666", "644"]), current),
        "chmod 444 %s" % current if rng.random() < 0.3 else "true",
        "ln -f %s link.txt" % current,
        "rm -rf %s; ln -s other.txt %s" % (current, target),
        "rm -rf %s; mkdir %s" % (current, target) if rng.random() < 0.2 else "true",
    ])


def random_case(rng, length):
    """The script's steps and the outside writer's changes, one a program start."""
    steps, changes, last = [], [], {}
    for _ in range(length):
        kind = rng.random()
        if kind < 0.35:
            # A value written again as it was, half the time: the write that may be left out.
            name = rng.choice(NAMES)
            value = last.get(file_name(name)) if rng.random() < 0.5 else None
            last[file_name(name)] = value = value or rng.choice(VALUES)
            steps.append(("set", name, value))
        elif kind < 0.65:
            first = ("value", rng.choice(LITERALS)) if rng.random() < 0.3 else (
                "variable", rng.choice(NAMES))
            second = ("value", rng.choice(LITERALS)) if rng.random() < 0.8 else (
                "variable", rng.choice(NAMES))
            steps.append(("if", first, rng.choice(COMPARISONS), second))
        elif kind < 0.75:
            steps.append(("show", rng.choice(NAMES)))
        else:
            changes.append(random_change(rng))
            steps.append(("change", len(changes)))
    return steps, changes


def script_text(steps):
    lines = ["beginprogram"]
    for n, step in enumerate(steps):
        if step[0] == "set":
            lines += ["variable", step[1]] + step[2] + ["endvariable"]
        elif step[0] == "if":
            _, first, comparison, second = step
            lines += ["if", first[0], first[1], comparison, second[0], second[1],
                      "display", "holds%d" % n, "enddisplay", "endif"]
        elif step[0] == "show":
            lines += ["#show", "1", "variable", step[1]]
        else:
            lines += ["#mutate", "1", str(step[1])]
    lines.append("endprogram")
    return "".join(line + "\r\n" for line in lines).encode()


class Fatal(Exception):
    pass


class PlainStore:
    """The value rules the plain way, on a real folder: always replace, always read."""

    def __init__(self, folder):
        self.folder = folder
        self.out = []
        self.mask = os.umask(0)
        os.umask(self.mask)

    def path(self, name):
        return os.path.join(self.folder, name)

    def variant(self, name):
        """The name the folder holds for name, letter case ignored; None when none."""
        for entry in os.listdir(self.folder):
            if entry.lower() == name.lower():
                return entry
        return None

    def lstat(self, name):
        try:
            return os.lstat(self.path(name))
        except FileNotFoundError:
            return None

    def may_write(self, name, st):
        """A file made read-only stays so, also for the superuser."""
        if os.geteuid() == 0:
            return st.st_mode & 0o222 != 0
        if st.st_uid == os.geteuid():
            return st.st_mode & stat.S_IWUSR != 0
        return os.access(self.path(name), os.W_OK)

    def write(self, name, lines):
        target, st = name, self.lstat(name)
        if st is None:
            found = self.variant(name)
            if found is not None:
                target, st = found, self.lstat(found)
        mode = 0o666 & ~self.mask
        if st is not None:
            if stat.S_ISDIR(st.st_mode) or (stat.S_ISREG(st.st_mode) and
                                            not self.may_write(target, st)):
                raise Fatal('ERROR WRITING VARIABLE FILE "%s"!\n' % name)
            if stat.S_ISREG(st.st_mode):
                mode = stat.S_IMODE(st.st_mode)
        temp = self.path(".model-temp")
        with open(temp, "wb") as f:
            f.write(b"".join(line.encode() + b"\r\n" for line in lines))
        os.chmod(temp, mode)
        os.replace(temp, self.path(target))

    def read(self, name):
        """The file's text by the line rule (CR dropped, Ctrl-Z ends it); None when it cannot
        be opened as a regular file."""
        for candidate in (name, None):
            if candidate is None:
                if os.path.lexists(self.path(name)):
                    return None
                candidate = self.variant(name)
                if candidate is None:
                    return None
            try:
                if not stat.S_ISREG(os.stat(self.path(candidate)).st_mode):
                    raise OSError
                with open(self.path(candidate), "rb") as f:
                    data = f.read()
            except OSError:
                continue
            return data.split(b"\x1a")[0].replace(b"\r", b"")
        return None

    def run_if(self, first, comparison, second):
        files = []
        for (kind, text), temp in ((first, "v0000001.var"), (second, "v0000002.var")):
            if kind == "value":
                self.write(temp, [text.lower()])
                files.append(temp)
            else:
                files.append(file_name(text))
        texts = [self.read(files[0]), self.read(files[1])]
        if texts[0] is None:
            raise Fatal("Variable/return file %s not found!\n" % files[0])
        if texts[1] is None:
            raise Fatal("Variable file %s not found!\n" % files[1])
        if comparison in ("equals", "does not equal"):
            return (texts[0] == texts[1]) == (comparison == "equals")
        a, b = (leading_integer(t.split(b"\n")[0][:254]) for t in texts)
        return a > b if comparison == "is more than" else a < b

    def run(self, steps):
        try:
            for n, step in enumerate(steps):
                if step[0] == "set":
                    self.write(file_name(step[1]), step[2])
                elif step[0] == "if":
                    if self.run_if(*step[1:]):
                        self.out.append("holds%d\n" % n)
                elif step[0] == "show":
                    text = self.read(file_name(step[1]))
                    if text is None:
                        raise Fatal('ERROR ACCESSING VARIABLE "%s.var"! \n' % step[1].lower())
                    self.out.append("[%s]\n" % text.split(b"\n")[0][:254].decode("latin-1"))
                else:
                    subprocess.run(["./#mutate", str(step[1])], cwd=self.folder, check=True)
        except Fatal as fatal:
            self.out.append(str(fatal))
            return 1
        return 0


def leading_integer(line):
    text = line.decode("latin-1").lstrip(" \t\n\v\f\r")
    sign, digits = 1, 0
    if text[:1] in ("+", "-"):
        sign = -1 if text[0] == "-" else 1
        text = text[1:]
    for c in text:
        if not "0" <= c <= "9":
            break
        digits = (digits * 10 + ord(c) - 48) % 2**32
    value = (sign * digits) % 2**32
    return value - 2**32 if value >= 2**31 else value


def snapshot(folder):
    """Every entry of the folder: its kind, mode and bytes (a link's target)."""
    result = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        st = os.lstat(path)
        if stat.S_ISLNK(st.st_mode):
            result[name] = ("link", os.readlink(path))
        elif stat.S_ISDIR(st.st_mode):
            result[name] = ("dir", stat.S_IMODE(st.st_mode))
        else:
            with open(path, "rb") as f:
                result[name] = ("file", stat.S_IMODE(st.st_mode), f.read())
    return result


def lay_out(folder, script, changes):
    with open(os.path.join(folder, "case.TVR"), "wb") as f:
        f.write(script)
    with open(os.path.join(folder, "ops"), "w") as f:
        f.write("".join(change + "\n" for change in changes))
    # Every value exists at the start, so that most runs go on long after a file is removed.
    for name in sorted(set(file_name(n) for n in NAMES)) + ["other.txt"]:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"42\r\n")
    for name, text in (("#mutate", MUTATE), ("#show", SHOW)):
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
        os.chmod(os.path.join(folder, name), 0o755)


def run_case(talvero, rng, number):
    steps, changes = random_case(rng, rng.randint(10, 60))
    script = script_text(steps)
    with tempfile.TemporaryDirectory(prefix="talvero-values-") as work:
        built, plain = os.path.join(work, "built"), os.path.join(work, "plain")
        for folder in (built, plain):
            os.mkdir(folder)
            lay_out(folder, script, changes)
        proc = subprocess.run([talvero, "case", "/keep"], cwd=built, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        model = PlainStore(plain)
        status = model.run(steps)
        shown = b"\n".join(proc.stdout.split(b"\n")[BANNER_LINES:]).decode("latin-1")
        expected = "".join(model.out)
        failures = []
        # A failed run tells where it ended (the line is held to the trace's elsewhere).
        ended = re.fullmatch(rb"talvero: case\.TVR:\d+: the run ended here "
                             rb"\(talvero --check case, --trace\)\n", proc.stderr)
        if proc.returncode != status or shown != expected or \
                (proc.stderr if status == 0 else not ended):
            failures.append("case %d: status %d, output %r, errors %r; the model: status %d, "
                            "output %r" % (number, proc.returncode, shown, proc.stderr, status,
                                           expected))
        got, want = snapshot(built), snapshot(plain)
        for name in sorted(set(got) | set(want)):
            if got.get(name) != want.get(name):
                failures.append("case %d: %s is %r, the model's %r" % (
                    number, name, got.get(name), want.get(name)))
        if failures:
            failures.append("case %d: the changes were %r" % (number, changes))
        return failures


def main():
    talvero = os.path.abspath(sys.argv[1])
    sequences = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 19
    rng = random.Random(seed)
    failures, passed = [], 0
    for number in range(sequences):
        found = run_case(talvero, rng, number)
        failures += found
        passed += not found
    return report(failures, passed, sequences)


if __name__ == "__main__":
    sys.exit(main())
