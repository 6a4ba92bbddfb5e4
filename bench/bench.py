#!/usr/bin/env python3
"""The workloads of bench/run.sh: talvero, dash and the floor programs side by side.

Usage: bench.py TALVERO FLOOR_DIR WORK_DIR [WORKLOAD...]
       bench.py --counts TALVERO FLOOR_DIR WORK_DIR [WORKLOAD...]   (bench/counts.sh)

Each workload is generated into WORK_DIR/NAME. Every command of it is first run once to check
that all give the same standard output and leave the same files; then hyperfine times them in
alternating rounds, strace counts their system calls and GNU time their peak memory. Prints
one table: medians of wall time, the ratios talvero/floor and talvero/dash, system calls per
unit of work and peak RSS.

System calls per unit are counted at two sizes of each workload (the second at half the
work), and the difference of the counts is divided by the difference of the units, so that
start-up and the end of the run drop out.
"""
import hashlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import diag_bench  # noqa: E402

ROUNDS = 5
BANNER = "T.A.L.V.E.R.O.  Script interpreter, POSIX edition\n\nInterpreting %s.TVR...\n\n\n"
DELETING = "\n\nDeleting any .VAR/.RET files...\n"
FILLER = "  a line of ordinary length that matches no command, number %d"


class Workload:
    """Files to write, and the commands that do the same work."""

    def __init__(self, name, unit, units, runs):
        self.name, self.unit, self.units, self.runs = name, unit, units, runs
        self.files = {}  # name -> bytes
        self.commands = []  # (label, argv)
        self.check_output = True

    def script(self, lines):
        text = "".join(line + "\r\n" for line in lines).encode("latin-1")
        self.files[self.name + ".TVR"] = text
        return text

    def dash(self, text):
        self.files["work.sh"] = text.encode("latin-1")


def offsets(text, first_line, count):
    """Byte offsets of the start of line first_line and of the end of count lines from it."""
    lines = text.split(b"\n")
    start = sum(len(l) + 1 for l in lines[:first_line])
    end = start + sum(len(l) + 1 for l in lines[first_line:first_line + count])
    return start, end


def banner_printf(name):
    return "printf '%%s' '%s'\n" % (BANNER % name)


def dispatch(floor, scale=1.0):
    outer, inner, body = round(100 * scale), 1000, 100
    kinds = [FILLER, "word%d and more words", "label%d:", ""]
    lines = ["beginprogram", "do", str(outer), "do", str(inner)]
    body_lines = [(kinds[i % 4] % i) if kinds[i % 4] else "" for i in range(body)]
    lines += body_lines + ["doend", "doend", "endprogram"]
    w = Workload("dispatch", "M lines", outer * inner * body / 1e6, 3)
    text = w.script(lines)
    start, end = offsets(text, 5, body)
    noops = "".join("    : %s\n" % (l.replace(":", "") or "blank") for l in body_lines)
    w.dash(banner_printf("dispatch") +
           "i=0\nwhile [ $i -lt %d ]; do\n  j=0\n  while [ $j -lt %d ]; do\n%s"
           "    j=$((j + 1))\n  done\n  i=$((i + 1))\ndone\n" % (outer, inner, noops))
    w.commands.append(("floor", [floor("dispatch"), "dispatch", "dispatch.TVR", str(start),
                                 str(end), str(outer), str(inner)]))
    return w


def goto(floor, scale=1.0):
    passes, filler = round(400 * scale), 20000
    lines = ["beginprogram", "do", str(passes), "goto", "far:", "back:", "doend", "endprogram"]
    lines += [FILLER % i for i in range(filler)]
    lines += ["far:", "goto", "back:"]
    w = Workload("goto", "jumps", 2 * passes, 3)
    text = w.script(lines)
    start, _ = offsets(text, 1, 0)
    # In shell the two jumps are calls; the filler is a function that is never called.
    w.dash(banner_printf("goto") + "filler() {\n" +
           "".join("  : %d\n" % i for i in range(filler)) + "}\n" +
           "far() { :; }\nback() { :; }\n"
           "i=0\nwhile [ $i -lt %d ]; do far; back; i=$((i + 1)); done\n" % passes)
    w.commands.append(("floor", [floor("goto"), "goto", "goto.TVR", str(start),
                                 str(2 * passes), "far:", "back:"]))
    return w


def display(floor, scale=1.0):
    times, count = round(10000 * scale), 100
    text_lines = [("Line %03d of the display block, " % i + "shown as it stands " * 9).rstrip()
                  for i in range(count)]
    lines = ["beginprogram", "do", str(times), "display"] + text_lines
    lines += ["enddisplay", "doend", "endprogram"]
    w = Workload("display", "MB shown", times * sum(len(l) + 1 for l in text_lines) / 1e6, 3)
    text = w.script(lines)
    start, end = offsets(text, 4, count)
    quoted = " ".join("'%s'" % l for l in text_lines)
    w.dash(banner_printf("display") +
           "i=0\nwhile [ $i -lt %d ]; do\n  printf '%%s\\n' %s\n  i=$((i + 1))\ndone\n"
           % (times, quoted))
    w.commands.append(("floor", [floor("display"), "display", "display.TVR", str(start),
                                 str(end), str(times)]))
    return w


def comment_script(megabytes):
    block = ["commentary"] + ["  A comment line of ordinary length, number %d, in a block." % i
                              for i in range(50)] + ["endcommentary"]
    size = sum(len(l) + 2 for l in block)
    return ["beginprogram"] + block * (megabytes * 1000 * 1000 // size) + ["endprogram"]


def stream(floor, scale=1.0):
    w = Workload("stream", "MB read", 200, 3)
    lines = comment_script(round(200 * scale))
    w.script(lines)
    w.units = len(w.files["stream.TVR"]) / 1e6
    # The shell skips its comment lines as it reads them.
    w.dash(banner_printf("stream") + "".join(
        "# " + l + "\n" if l not in ("beginprogram", "endprogram") else "" for l in lines))
    w.commands.append(("floor", [floor("stream"), "stream", "stream.TVR"]))
    return w


def vars_loop(passes, body):
    """The shell loop around body, then the end of the run as talvero ends it."""
    return ("i=0\nwhile [ $i -lt %d ]; do\n%s  i=$((i + 1))\ndone\nprintf '%%s' '%s'\n"
            "rm -f *.var\n" % (passes, body, DELETING))


def set_variable(value):
    return ["variable", "x", value, "endvariable"]


def if_equals(value):
    return ["if", "variable", "x", "equals", "value", value, "endif"]


# In shell a person writes the value to one file, reads it back and compares it there.
def person_pass(value):
    return "  echo %s > x.var\n  read value < x.var\n  [ \"$value\" = %s ]\n" % (value, value)


def vars_workload(floor, scale=1.0, name="vars", passes=20000):
    passes = round(passes * scale)
    w = Workload(name, "passes", passes, 3)
    w.script(["beginprogram", "do", str(passes)] + set_variable("42") + if_equals("42") +
             ["doend", "endprogram"])
    w.dash(banner_printf(name) + vars_loop(passes, person_pass("42")))
    return w


def vars_files(floor, scale=1.0):
    """vars with the shell writing both operands to files, as talvero does."""
    passes = round(20000 * scale)
    w = Workload("vars-files", "passes", passes, 3)
    w.script(["beginprogram", "do", str(passes)] + set_variable("42") + if_equals("42") +
             ["doend", "endprogram"])
    w.dash(banner_printf("vars-files") + vars_loop(
        passes, "  printf '42\\r\\n' > x.var\n  printf '42\\r\\n' > v0000002.var\n"
        "  read -r a < x.var; read -r b < v0000002.var\n  [ \"$a\" = \"$b\" ]\n"))
    for mode in ("plain", "atomic"):
        w.commands.append(("floor-" + mode, [floor("vars"), "vars-files", str(passes), mode]))
    return w


def vars_change(floor, scale=1.0):
    """vars with the value alternating between two numbers: no write finds its own bytes."""
    passes = round(20000 * scale) // 2 * 2
    w = Workload("vars-change", "passes", passes, 3)
    w.script(["beginprogram", "do", str(passes // 2)] + set_variable("42") + if_equals("42") +
             set_variable("43") + if_equals("43") + ["doend", "endprogram"])
    w.dash(banner_printf("vars-change") +
           vars_loop(passes // 2, person_pass("42") + person_pass("43")))
    return w


def vars_disk(floor, scale=1.0):
    """vars at a tenth of the passes, in a folder on a disk file system (see disk_folder)."""
    w = vars_workload(floor, scale, "vars-disk", 2000)
    w.on_disk = True
    return w


def spawn(floor, scale=1.0):
    count = round(2000 * scale)
    w = Workload("spawn", "programs", count, 2)
    w.script(["beginprogram", "do", str(count), "#tiny", "0", "doend", "endprogram"])
    w.dash(banner_printf("spawn") + "i=0\nwhile [ $i -lt %d ]; do ./#tiny; i=$((i + 1)); done\n"
           "printf '%%s' '%s'\n" % (count, DELETING))
    w.commands.append(("floor", [floor("spawn"), "spawn", "./#tiny", str(count)]))
    w.tiny = floor("tiny")
    return w


def start_up(floor, scale=1.0):
    w = Workload("start-up", "runs", 1, 40)
    w.script(["beginprogram", "endprogram"])
    w.dash("")
    w.check_output = False  # an empty shell script shows nothing
    return w


def trace(floor, scale=1.0):
    """The dispatch script with --trace, standard error discarded, beside the plain run."""
    w = dispatch(floor, scale)
    w.name = "trace"
    w.files = {"trace.TVR": w.files["dispatch.TVR"]}
    w.talvero_options = ["--trace"]
    w.commands = [("plain", ["TALVERO", "trace"])]
    w.dash_script = False
    return w


def check_workload(floor, scale=1.0):
    """--check of the mixed script of bench/diag_bench.py (40 MB) beside the plain run."""
    megabytes = max(1, round(40 * scale))
    w = Workload("check", "MB checked", megabytes, 3)
    path = os.path.join(tempfile.mkdtemp(prefix="talvero-check-"), "check.TVR")
    diag_bench.write_script(path, megabytes)
    with open(path, "rb") as f:
        w.files["check.TVR"] = f.read()
    shutil.rmtree(os.path.dirname(path))
    w.units = len(w.files["check.TVR"]) / 1e6
    w.talvero_options = ["--check"]
    w.statuses = (0, 1)  # 1 when the script has findings
    w.dash_script = False
    w.check_output = False  # the plain run shows the run, --check the findings
    return w


ALL = [dispatch, goto, display, stream, vars_workload, vars_files, vars_change, vars_disk, spawn,
       start_up, trace, check_workload]
# The sizes counted by bench/counts.sh, against the timed ones: instructions are counted under
# callgrind, which runs a program some fifty times slower, so a tenth to a fiftieth of each.
COUNT_SCALES = {"dispatch": 0.02, "goto": 0.1, "display": 0.02, "stream": 0.02, "vars": 0.02,
                "vars-files": 0.02, "vars-change": 0.02, "vars-disk": 0.2, "spawn": 0.05,
                "start-up": 1.0, "trace": 0.02, "check": 0.1}


def snapshot(folder):
    """Name and digest of every file of the folder."""
    result = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            result[name] = hashlib.sha1(f.read()).hexdigest()
    return result


def check(w, folder):
    outputs = {}
    for label, argv in w.commands:
        proc = subprocess.run(argv, cwd=folder, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if proc.returncode not in getattr(w, "statuses", (0,)):
            raise SystemExit("%s/%s failed with status %d: %s" % (
                w.name, label, proc.returncode, proc.stderr.decode(errors="replace")[:200]))
        outputs[label] = (hashlib.sha1(proc.stdout).hexdigest(), snapshot(folder))
    first = outputs["talvero"]
    for label, got in outputs.items():
        if w.check_output and got[0] != first[0]:
            raise SystemExit("%s: %s shows other output than talvero" % (w.name, label))
        if got[1] != first[1]:
            raise SystemExit("%s: %s leaves other files than talvero" % (w.name, label))


def time_rounds(w, folder, json_path):
    times = {label: [] for label, _ in w.commands}
    cpu = {label: [] for label, _ in w.commands}
    for _ in range(ROUNDS):
        argv = ["hyperfine", "-N", "--style", "none", "--warmup", "1", "--runs", str(w.runs),
                "--export-json", json_path]
        for label, command in w.commands:
            argv += ["-n", label, " ".join(quote(a) for a in command)]
        subprocess.run(argv, cwd=folder, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        with open(json_path) as f:
            for result in json.load(f)["results"]:
                times[result["command"]] += result["times"]
                cpu[result["command"]].append(result["user"] + result["system"])
    return ({k: statistics.median(v) for k, v in times.items()},
            {k: statistics.mean(v) for k, v in cpu.items()})


def quote(arg):
    return "'%s'" % arg if any(c in arg for c in " #$") else arg


def system_calls(argv, folder, log):
    subprocess.run(["strace", "-f", "-c", "-o", log] + argv, cwd=folder,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(log) as f:
        for row in f:
            fields = row.split()
            if fields and fields[-1] == "total":
                return int(fields[3])
    return 0


def peak_kib(argv, folder):
    proc = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, cwd=folder,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(proc.stderr.strip().splitlines()[-1])


def stream_memory(talvero, work):
    """Peak RSS of talvero on a 2 MB and on a 200 MB script of comment blocks."""
    rss = {}
    for mb in (2, 200):
        folder = os.path.join(work, "stream")
        name = "rss%d" % mb
        path = os.path.join(folder, name + ".TVR")
        if mb == 200:
            os.link(os.path.join(folder, "stream.TVR"), path)
        else:
            with open(path, "wb") as f:
                f.write("".join(l + "\r\n" for l in comment_script(mb)).encode())
        rss[mb] = peak_kib([talvero, name], folder)
        os.unlink(path)
    return rss


def disk_base():
    """A folder on a disk file system for the workloads that need one: the system's temporary
    folders, the first that is no tmpfs; None when both are."""
    for base in (os.environ.get("TMPDIR", "/tmp"), "/var/tmp"):
        kind = subprocess.run(["stat", "-f", "-c", "%T", base], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True).stdout.strip()
        if kind and kind != "tmpfs" and os.access(base, os.W_OK):
            return base
    return None


def lay_out(w, talvero, folder):
    """Writes the workload's files into folder and gives it its talvero and dash commands."""
    os.makedirs(folder, exist_ok=True)
    for name, data in w.files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    if hasattr(w, "tiny"):
        os.symlink(w.tiny, os.path.join(folder, "#tiny"))
    own = [("talvero", [talvero] + getattr(w, "talvero_options", []) + [w.name])]
    if getattr(w, "dash_script", True):
        own.append(("dash", ["dash", "work.sh"]))
    elif getattr(w, "talvero_options", None) == ["--check"]:
        own.append(("plain", [talvero, w.name]))
    w.commands = own + [(label, [talvero if a == "TALVERO" else a for a in argv])
                        for label, argv in w.commands]


def calls_per_unit(make, w, talvero, floor, folder, log):
    """System calls a unit of work: counted on the workload and on one of half its size, the
    difference divided by the difference of units. A workload that cannot be scaled (start-up)
    gives the calls of one run."""
    calls = {label: system_calls(argv, folder, log) for label, argv in w.commands}
    half = make(floor, 0.5)
    if half.units == w.units:
        return {label: n / w.units for label, n in calls.items()}
    half_folder = folder + "-half"
    lay_out(half, talvero, half_folder)
    half_calls = {label: system_calls(argv, half_folder, log) for label, argv in half.commands}
    shutil.rmtree(half_folder)
    return {label: (calls[label] - half_calls[label]) / (w.units - half.units) for label in calls}


def instructions(argv, folder):
    """The instructions a command executes in user space, children not counted, by callgrind."""
    proc = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] +
                          argv, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True)
    for row in proc.stderr.splitlines():
        if "Collected :" in row:
            return int(row.split()[-1])
    raise SystemExit("callgrind counted nothing for %s: %s" % (argv, proc.stderr[-300:]))


def page_faults(argv, folder, runs=20):
    """The mean minor page faults of runs of a command, by GNU time."""
    total = 0
    for _ in range(runs):
        proc = subprocess.run(["/usr/bin/time", "-f", "%R"] + argv, cwd=folder,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
        total += int(proc.stderr.strip().splitlines()[-1])
    return total / runs


def counts(talvero, floor, work, wanted):
    """bench/counts.sh: instructions and system calls a unit of every command of every
    workload, each the difference between a count at two sizes (start-up: one run, with its
    page faults), so that the figures do not move with the load of the machine."""
    print("%-11s %-12s %14s %11s %8s" % ("workload", "command", "instr/unit", "calls/unit",
                                          "faults"))
    for make in ALL:
        w = make(floor, COUNT_SCALES[make(floor, 0.01).name])
        if wanted and w.name not in wanted:
            continue
        print("%s: counting ..." % w.name, file=sys.stderr)
        base = work
        if getattr(w, "on_disk", False):
            base = disk_base()
            if base is None:
                print("%s: skipped, no disk file system" % w.name, file=sys.stderr)
                continue
        sizes = [w]
        if w.name != "start-up":
            sizes.append(make(floor, COUNT_SCALES[w.name] / 2))
        figures = []
        for size in sizes:
            folder = tempfile.mkdtemp(prefix="talvero-count-%s-" % w.name, dir=base)
            try:
                lay_out(size, talvero, folder)
                check(size, folder)
                log = os.path.join(folder, "strace.log")
                figures.append({label: (instructions(argv, folder),
                                        system_calls(argv, folder, log),
                                        page_faults(argv, folder) if len(sizes) == 1 else None)
                                for label, argv in size.commands})
            finally:
                shutil.rmtree(folder)
        for label in figures[0]:
            full = figures[0][label]
            if len(figures) == 1:
                per = (full[0], full[1], "%.1f" % full[2])
            else:
                half = figures[1][label]
                units = w.units - sizes[1].units
                per = ((full[0] - half[0]) / units, (full[1] - half[1]) / units, "")
            print("%-11s %-12s %14.1f %11.2f %8s" % (w.name, label, per[0], per[1], per[2]))
        print("%-11s per unit: %s" % ("", w.unit))
        sys.stdout.flush()


def main():
    if sys.argv[1] == "--counts":
        talvero, floor_dir, work = (os.path.abspath(a) for a in sys.argv[2:5])
        return counts(talvero, lambda name: os.path.join(floor_dir, name), work, sys.argv[5:])
    talvero, floor_dir, work = (os.path.abspath(a) for a in sys.argv[1:4])
    wanted = sys.argv[4:]
    floor = lambda name: os.path.join(floor_dir, name)  # noqa: E731
    disk = None
    rows = []
    try:
        for make in ALL:
            w = make(floor)
            if wanted and w.name not in wanted:
                continue
            base = work
            if getattr(w, "on_disk", False):
                if disk is None:
                    where = disk_base()
                    disk = where and tempfile.mkdtemp(prefix="talvero-bench-", dir=where)
                if not disk:
                    print("%s: skipped, no disk file system among the temporary folders"
                          % w.name, file=sys.stderr)
                    continue
                base = disk
            folder = os.path.join(base, w.name)
            lay_out(w, talvero, folder)
            print("%s: checking, timing %d rounds ..." % (w.name, ROUNDS), file=sys.stderr)
            check(w, folder)
            medians, cpu = time_rounds(w, folder, os.path.join(work, "hyperfine.json"))
            calls = calls_per_unit(make, w, talvero, floor, folder,
                                   os.path.join(work, "strace.log"))
            rss = {label: peak_kib(argv, folder) for label, argv in w.commands}
            rows.append((w, medians, cpu, calls, rss))
    finally:
        if disk is not None:
            shutil.rmtree(disk)
    print_table(rows)
    if not wanted or "stream" in wanted:
        rss = stream_memory(talvero, work)
        print("\nstream peak RSS of talvero: 2 MB script %d KiB, 200 MB script %d KiB "
              "(difference %d KiB)" % (rss[2], rss[200], rss[200] - rss[2]))


def print_table(rows):
    print("%-11s %-12s %9s %9s %9s %8s %10s %9s" % (
        "workload", "command", "median s", "cpu s", "t/floor", "t/dash", "calls/unit",
        "peak KiB"))
    for w, medians, cpu, calls, rss in rows:
        t = medians["talvero"]
        for label in medians:
            to_floor = ""
            if label == "talvero":
                floors = [k for k in medians if k.startswith("floor")]
                to_floor = " ".join("%.2f" % (t / medians[k]) for k in floors)
            base = "dash" if "dash" in medians else "plain"
            to_dash = "%.2f" % (t / medians[base]) if label == "talvero" else ""
            print("%-11s %-12s %9.4f %9.4f %9s %8s %10.2f %9d" % (
                w.name, label, medians[label], cpu[label], to_floor, to_dash,
                calls[label], rss[label]))
        print("%-11s %s per unit: %s %s" % ("", "", "%g" % w.units, w.unit))


if __name__ == "__main__":
    main()
