#!/usr/bin/env python3
"""The debug adapter (talvero --dap) through raw Debug Adapter Protocol exchanges on its
standard streams, and the proof that a debugged run with no breakpoint, continued, changes
nothing: every test script run plainly and under the adapter gives the same output, status and
files, where its input is whole lines (each script left out says why).

Usage: dap_test.py TALVERO REPOSITORY
"""
import glob
import json
import os
import queue
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from case_model import FOLDER_PREFIX, ON_WINDOWS, left_in, load  # noqa: E402
from frames import frame, read_frame  # noqa: E402

WAIT = 20  # seconds a message may take before the exchange counts as hung
CLEARED = ("[screen cleared]\n", "\n[screen cleared]\n")


class Adapter:
    """One talvero --dap process: requests sent with their seq, everything it sends read by a
    thread into a queue, in order."""

    def __init__(self, talvero, cwd, env=None, options=()):
        self.proc = subprocess.Popen([talvero, "--dap", *options], cwd=cwd, env=env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, start_new_session=True)
        self.seq = 0
        self.messages = queue.Queue()
        self.events = []  # every event read so far, in order
        self.reader = threading.Thread(target=self.read_all, daemon=True)
        self.reader.start()

    def read_all(self):
        while True:
            message = read_frame(self.proc.stdout)
            self.messages.put(message)
            if message is None:
                return

    def send_raw(self, body):
        self.proc.stdin.write(frame(body))
        self.proc.stdin.flush()

    def send(self, command, arguments=None):
        self.seq += 1
        message = {"seq": self.seq, "type": "request", "command": command}
        if arguments is not None:
            message["arguments"] = arguments
        self.send_raw(json.dumps(message).encode())
        return self.seq

    def next(self):
        message = self.messages.get(timeout=WAIT)
        if message is None:
            raise EOFError("the adapter closed its output")
        if message.get("type") == "event":
            self.events.append(message)
        return message

    def response(self, seq=None):
        """The response to the request seq (the last one sent by default)."""
        seq = self.seq if seq is None else seq
        while True:
            message = self.next()
            if message.get("type") == "response" and message.get("request_seq") == seq:
                return message

    def request(self, command, arguments=None):
        return self.response(self.send(command, arguments))

    def event(self, name):
        """The next event of that name, read on from what was read before."""
        for i, e in enumerate(self.events):
            if e["event"] == name and not e.get("_taken"):
                e["_taken"] = True
                return e
        while True:
            message = self.next()
            if message.get("type") == "event" and message["event"] == name:
                message["_taken"] = True
                return message

    def output(self):
        """Every output event's text so far, screen clears left out."""
        return "".join(e["body"]["output"] for e in self.events
                       if e["event"] == "output" and e["body"]["output"] not in CLEARED)

    def exits_by_itself(self):
        """Its status once it ends with its input still open, as a client waits after
        disconnect; None when it does not end."""
        try:
            return self.proc.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            return None

    def close(self):
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            return self.proc.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None


def write(work, name, text, runnable=False):
    path = os.path.join(work, name)
    with open(path, "w", newline="") as f:
        f.write(text)
    if runnable:
        os.chmod(path, 0o755)


def launched(talvero, work, script, launch=None, breakpoints=(), env=None, exceptions=None):
    """An adapter on script (T.TVR in work), initialized, launched with its breakpoints set
    (each a line, or given whole: line, condition, ...; their response kept as .placed) and
    its exception filters (their response kept as .exceptions), up to configurationDone."""
    write(work, "T.TVR", script)
    a = Adapter(talvero, work, env)
    a.initialize = a.request("initialize", {"adapterID": "talvero", "linesStartAt1": True})
    args = {"program": "T", "cwd": work}
    args.update(launch or {})
    a.launch = a.request("launch", args)
    if a.launch["success"]:
        a.event("initialized")
        a.placed = a.request("setBreakpoints", {
            "source": {"path": os.path.join(work, "T.TVR")},
            "breakpoints": [b if isinstance(b, dict) else {"line": b} for b in breakpoints]})
        if exceptions is not None:
            a.exceptions = a.request("setExceptionBreakpoints", {"filters": exceptions})
        a.done = a.request("configurationDone")
    return a


def run_exchanges(talvero, exchanges, failures):
    """Runs each exchange(talvero, expect); what it got wrong, or where it broke off, is added
    to failures."""
    def expect(what, got, want):
        if got != want:
            failures.append("%s:\n  got  %r\n  want %r" % (what, got, want))

    for exchange in exchanges:
        try:
            exchange(talvero, expect)
        except (EOFError, queue.Empty, KeyError, StopIteration, IndexError, AssertionError) as e:
            failures.append("%s: the exchange broke off: %r" % (exchange.__name__, e))


def frames(a):
    trace = a.request("stackTrace", {"threadId": 1})["body"]["stackFrames"]
    return [(f["name"], f["line"]) for f in trace]


def scope_values(a, name):
    scopes = a.request("scopes", {"frameId": 0})["body"]["scopes"]
    ref = next(s["variablesReference"] for s in scopes if s["name"] == name)
    found = a.request("variables", {"variablesReference": ref})["body"]["variables"]
    return [(v["name"], v["value"]) for v in found]


def stopped(a):
    body = a.event("stopped")["body"]
    return body["reason"], frames(a)[0][1]


LOOP = ("beginprogram\n"    # 1
        "variable\n"        # 2
        "count\n"           # 3
        "7\n"               # 4
        "endvariable\n"     # 5
        "do\n"              # 6
        "3\n"               # 7
        "display\n"         # 8
        "inside\n"          # 9
        "enddisplay\n"      # 10
        "doend\n"           # 11
        "goto\n"            # 12
        "end:\n"            # 13
        "display\n"         # 14: no run reaches it
        "never\n"           # 15
        "enddisplay\n"      # 16
        "end:\n"            # 17
        "display\n"         # 18
        "after\n"           # 19
        "enddisplay\n"      # 20
        "endprogram\n")     # 21


def breakpoints_in_a_loop(talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-dap-") as work:
        a = launched(talvero, work, LOOP, breakpoints=[8, 9, 14, 15, 40])
        caps = a.initialize["body"]
        expect("capabilities", (caps["supportsConfigurationDoneRequest"],
                                caps["supportsTerminateRequest"],
                                caps["supportsConditionalBreakpoints"]), (True, True, True))
        placed = [(b["verified"], b["line"], b.get("message", ""))
                  for b in a.placed["body"]["breakpoints"]]
        expect("placed", placed, [
            (True, 8, ""), (True, 11, "moved to the next command line"),
            (False, 14, "no run reaches this command: the script's jumps and conditions "
                        "never lead here"),
            (True, 18, "moved to the next command line"),
            (False, 40, "no command at or after this line: a run stops nowhere here")])
        expect("first stop", stopped(a), ("breakpoint", 8))
        expect("start-up clear", a.events[0]["body"]["output"] if a.events else None,
               "[screen cleared]\n")
        expect("frames", frames(a), [("line 8", 8), ("do, 3 passes left", 6)])
        expect("variables", scope_values(a, "Variables"), [("count.var", "7")])
        expect("loops", scope_values(a, "Loops"), [("do on line 6", "3 passes left")])
        a.request("continue", {"threadId": 1})
        expect("at the doend", stopped(a), ("breakpoint", 11))
        expect("output so far", a.output().split("\n")[-2:], ["inside", ""])
        a.request("continue", {"threadId": 1})
        expect("second pass", stopped(a), ("breakpoint", 8))
        expect("frames, second pass", frames(a), [("line 8", 8), ("do, 2 passes left", 6)])
        a.request("stepOut", {"threadId": 1})
        expect("out of the loop", stopped(a), ("breakpoint", 11))
        a.request("stepOut", {"threadId": 1})
        expect("out of the loop, past its breakpoint", stopped(a), ("breakpoint", 8))
        a.request("setBreakpoints", {"source": {"path": os.path.join(work, "T.TVR")},
                                     "breakpoints": []})
        a.request("stepOut", {"threadId": 1})
        expect("after the loop", stopped(a), ("step", 12))
        expect("frames after the loop", frames(a), [("line 12", 12)])
        a.request("continue", {"threadId": 1})
        expect("exited", a.event("exited")["body"], {"exitCode": 0})
        a.event("terminated")
        expect("output", a.output().split("\n")[5:],
               ["inside"] * 3 + ["after", "", "", "Deleting any .VAR/.RET files...", ""])
        expect("deleted", os.path.exists(os.path.join(work, "count.var")), False)
        a.request("disconnect", {})
        expect("status", a.close(), 0)


NESTED = ("beginprogram\n"  # 1
          "do\n"            # 2
          "2\n"             # 3
          "do\n"            # 4
          "3\n"             # 5
          "display\n"       # 6
          "in\n"            # 7
          "enddisplay\n"    # 8
          "doend\n"         # 9
          "doend\n"         # 10
          "endprogram\n")   # 11


def stepping(talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-dap-") as work:
        a = launched(talvero, work, NESTED, {"stopOnEntry": True})
        expect("entry", stopped(a), ("entry", 2))
        a.request("next", {"threadId": 1})
        expect("next", stopped(a), ("step", 4))
        a.request("stepIn", {"threadId": 1})
        expect("stepIn", stopped(a), ("step", 6))
        expect("nested frames", frames(a),
               [("line 6", 6), ("do, 3 passes left", 4), ("do, 2 passes left", 2)])
        a.request("stepOut", {"threadId": 1})
        expect("inner loop ended", stopped(a), ("step", 10))
        expect("outer frame", frames(a), [("line 10", 10), ("do, 2 passes left", 2)])
        expect("three passes shown", a.output().count("in\n"), 3)
        a.request("stepOut", {"threadId": 1})
        expect("outer loop ended", stopped(a), ("step", 11))
        a.request("next", {"threadId": 1})
        expect("exited", a.event("exited")["body"], {"exitCode": 0})
        a.request("disconnect", {})
        a.close()


LEFT = ("beginprogram\n"   # 1
        "do\n"             # 2
        "5\n"              # 3
        "display\n"        # 4
        "in\n"             # 5
        "enddisplay\n"     # 6
        "goto\n"           # 7
        "out:\n"           # 8
        "doend\n"          # 9
        "out:\n"           # 10
        "display\n"        # 11
        "left\n"           # 12
        "enddisplay\n"     # 13
        "endprogram\n")    # 14


def loop_left_by_goto(talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-dap-") as work:
        a = launched(talvero, work, LEFT, breakpoints=[4])
        expect("in the loop", stopped(a), ("breakpoint", 4))
        a.request("stepOut", {"threadId": 1})
        expect("left by its goto", stopped(a), ("step", 11))
        expect("still open", frames(a), [("line 11", 11), ("do, 5 passes left", 2)])
        a.request("continue", {"threadId": 1})
        expect("exited", a.event("exited")["body"], {"exitCode": 0})
        a.request("disconnect", {})
        a.close()


def breakpoints_before_launch(talvero, expect):
    """A client that sets breakpoints before launch, and counts lines from 0."""
    with tempfile.TemporaryDirectory(prefix="talvero-dap-") as work:
        write(work, "T.TVR", LEFT)
        a = Adapter(talvero, work)
        a.request("initialize", {"adapterID": "talvero", "linesStartAt1": False})
        early = a.request("setBreakpoints", {"source": {"path": os.path.join(work, "T.TVR")},
                                             "breakpoints": [{"line": 4}]})
        expect("not yet placed", [(b["verified"], b["line"])
                                  for b in early["body"]["breakpoints"]], [(False, 4)])
        a.request("launch", {"program": "T", "cwd": work})
        changed = a.event("breakpoint")["body"]
        expect("placed at launch", (changed["reason"], changed["breakpoint"]["verified"],
                                    changed["breakpoint"]["line"]), ("changed", True, 6))
        a.request("configurationDone")
        expect("stops there", stopped(a), ("breakpoint", 6))
        expect("lines from 0", frames(a), [("line 6", 6), ("do, 5 passes left", 1)])
        a.request("disconnect", {})
        a.close()


def pause_in_an_endless_loop(talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-dap-") as work:
        script = "beginprogram\nvariable\nx\n1\nendvariable\nagain:\ngoto\nagain:\nendprogram\n"
        a = launched(talvero, work, script)
        expect("threads", a.request("threads")["body"],
               {"threads": [{"id": 1, "name": "script"}]})
        a.request("pause", {"threadId": 1})
        expect("paused", stopped(a), ("pause", 7))
        a.request("continue", {"threadId": 1})
        a.request("pause", {"threadId": 1})
        expect("paused again", stopped(a), ("pause", 7))
        # Ended as an interruption ends it: the value file stays.
        a.request("disconnect", {})
        expect("status after disconnect", a.close(), 0)
        expect("value kept", os.path.exists(os.path.join(work, "x.var")), True)


INPUT = ("beginprogram\n"   # 1
         "userinput\n"      # 2
         "name\n"           # 3
         "if\n"             # 4
         "variable\n"       # 5
         "name\n"           # 6
         "equals\n"         # 7
         "value\n"          # 8
         "Ada\n"            # 9
         "display\n"        # 10
         "hello\n"          # 11
         "enddisplay\n"     # 12
         "endif\n"          # 13
         "endprogram\n")    # 14


def keyboard_from_the_console(talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-dap-") as work:
        a = launched(talvero, work, INPUT, {"args": ["/keep"]}, breakpoints=[10])
        body = a.event("stopped")["body"]
        expect("read stops", (body["reason"], body["description"]),
               ("pause", "userinput waits for a line: type it in the debug console (line 2)"))
        expect("reading at", frames(a)[0][1], 2)
        typed = a.request("evaluate", {"expression": "ada", "context": "repl"})
        expect("typed taken", typed["success"], True)
        a.event("continued")
        expect("at the display", stopped(a), ("breakpoint", 10))
        expect("condition", scope_values(a, "Last condition"),
               [("line", "4"), ("first operand", "variable name"), ("comparison", "equals"),
                ("second operand", "value ada"), ("outcome", "holds")])
        expect("evaluate a name", a.request("evaluate", {"expression": "name",
                                                          "context": "watch"})["body"]["result"],
               "ada")
        a.request("continue", {"threadId": 1})
        expect("exited", a.event("exited")["body"], {"exitCode": 0})
        expect("output", a.output().split("\n")[5:], ["hello", ""])
        with open(os.path.join(work, "name.var"), "rb") as f:
            expect("typed value", f.read(), b"ada\r\n")
        a.request("disconnect", {})
        a.close()


def pager_from_the_console(talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-dap-") as work:
        lines = "".join("line %d\n" % i for i in range(1, 31))
        script = ("beginprogram\nvariable\nlong\n" + lines + "endvariable\n"  # 1-34
                  "viewvariable\nlong\nendprogram\n")                          # 35-37
        a = launched(talvero, work, script)
        body = a.event("stopped")["body"]
        expect("pager stops", (body["reason"], body["description"]),
               ("pause", "the pager waits for RETURN, or X to stop: type it in the debug "
                         "console (line 35)"))
        a.request("evaluate", {"expression": "x", "context": "repl"})
        expect("exited", a.event("exited")["body"], {"exitCode": 0})
        shown = a.output()
        expect("first page only", ("line 24\n" in shown, "line 25" in shown), (True, False))
        a.request("disconnect", {})
        a.close()


def disconnect_mid_run(talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-dap-") as work:
        script = ("beginprogram\nvariable\nkept\nyes\nendvariable\nuserinput\nwaits\n"
                  "endprogram\n")
        a = launched(talvero, work, script)
        expect("read stops", stopped(a), ("pause", 6))
        a.request("disconnect", {})
        expect("status", a.close(), 0)
        expect("value left", os.path.exists(os.path.join(work, "kept.var")), True)
        expect("nothing typed", os.path.exists(os.path.join(work, "waits.var")), False)
    with tempfile.TemporaryDirectory(prefix="talvero-dap-") as work:
        a = launched(talvero, work, LOOP, breakpoints=[8])
        stopped(a)
        a.request("terminate", {})
        a.event("terminated")
        expect("value left after terminate", os.path.exists(os.path.join(work, "count.var")),
               True)
        a.request("disconnect", {})
        a.close()


def program_output(talvero, expect):
    if ON_WINDOWS:
        return
    with tempfile.TemporaryDirectory(prefix="talvero-dap-") as work:
        write(work, "#p", "#!/bin/sh\necho \"from $1\"\nread line || echo 'no input'\n"
              "printf 'Total 3\\r\\nmore\\r\\n' > total.ret\n", runnable=True)
        script = ("beginprogram\ndisplay\nbefore\nenddisplay\n#p\n1\nchild\n"   # 1-7
                  "display\nafter\nenddisplay\nexitprogram\n")                    # 8-11
        a = launched(talvero, work, script, {"args": ["--no-clear"]}, breakpoints=[8])
        stopped(a)
        expect("return file", scope_values(a, "Returns"), [("total.ret", "Total 3")])
        scopes = a.request("scopes", {"frameId": 0})["body"]["scopes"]
        ref = next(s["variablesReference"] for s in scopes if s["name"] == "Returns")
        total = a.request("variables", {"variablesReference": ref})["body"]["variables"][0]
        lines = a.request("variables", {"variablesReference": total["variablesReference"]})
        expect("its lines", [(v["name"], v["value"]) for v in lines["body"]["variables"]],
               [("1", "Total 3"), ("2", "more")])
        a.request("continue", {"threadId": 1})
        a.event("exited")
        expect("program's output in place", a.output().split("\n")[5:],
               ["before", "from child", "no input", "after", "", "",
                "Deleting any .VAR/.RET files...", ""])
        expect("no clear", any(e["body"]["output"] in CLEARED for e in a.events
                               if e["event"] == "output"), False)
        a.request("disconnect", {})
        a.close()


def malformed_messages(talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-dap-") as work:
        a = Adapter(talvero, work)
        a.send_raw(b"{not json")
        r = a.next()
        expect("not json", (r["type"], r["success"], r["message"]),
               ("response", False, "the message is not JSON"))
        a.send_raw(b'{"seq": 5, "type": "request"}')
        r = a.next()
        expect("no command", (r["request_seq"], r["success"]), (5, False))
        a.send_raw(b'[1, 2]')
        expect("an array", a.next()["success"], False)
        r = a.request("launch", {"program": 7})
        expect("wrong program", (r["success"], r["message"]),
               (False, "launch needs program: the script's name, NAME.TVR or a path"))
        r = a.request("launch", {"program": "T", "args": ["--trace"]})
        expect("argument refused", r["success"], False)
        r = a.request("stackTrace", {"threadId": 1})
        expect("before launch", (r["success"], r["message"]), (False, "no script is launched"))
        expect("unknown request", a.request("restart")["success"], False)
        expect("still serving", a.request("initialize", {})["success"], True)
        a.request("disconnect", {})
        expect("ends after disconnect", a.exits_by_itself(), 0)
        a.close()


def no_debug(talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-dap-") as work:
        a = launched(talvero, work, LOOP, {"noDebug": True, "stopOnEntry": True},
                     breakpoints=[8])
        expect("runs through", a.event("exited")["body"], {"exitCode": 0})
        expect("never stopped", [e for e in a.events if e["event"] == "stopped"], [])
        a.request("disconnect", {})
        a.close()
    with tempfile.TemporaryDirectory(prefix="talvero-dap-") as work:
        a = launched(talvero, work, "beginprogram\ndisplay\nx\n")
        expect("failed run", a.event("exited")["body"], {"exitCode": 1})
        expect("its message", a.output().split("\n")[-2:],
               ["ENDDISPLAY command not found!", ""])
        a.request("disconnect", {})
        a.close()


# ---- every test script, plain and under the adapter ----

def why_left_out(case):
    """Why a script's case cannot be replayed under the adapter; None when it can."""
    if ON_WINDOWS and case.windows_skip_reason():
        return case.windows_skip_reason()
    if case.no_args:
        return "run with no name, which launch needs"
    if case.stdout_to or case.stdout_kind:
        return "its standard output fails or goes elsewhere, which output events cannot"
    if case.fsize is not None or case.stack is not None:
        return "a resource limit of the run's process"
    locale = [v for k, v in case.env.items() if k in ("LC_ALL", "LC_CTYPE", "LANG")]
    if case.options and locale and not any("UTF-8" in v.upper() for v in locale):
        return "its terminal's character set is not UTF-8, which the debug console's is"
    if case.fifos:
        return "a FIFO in the folder"
    if [a for a in case.args if a != "/keep"] or len(case.args) > 1:
        return "arguments after the name that launch does not take"
    extra = [o for o in case.options if o != "--no-clear"]
    if extra and not (len(extra) == 2 and extra[0] == "--codepage") and not (
            len(extra) == 1 and extra[0].startswith("--codepage=")):
        return "options that launch does not take: %s" % " ".join(case.options)
    stdin = case.stdin or b""
    if stdin and not stdin.endswith(b"\n"):
        return "its input does not end with a whole line"
    if b"\r" in stdin or b"\x1a" in stdin:
        return "its input holds bytes a typed line in the console cannot carry"
    try:
        stdin.decode("utf-8")
    except UnicodeDecodeError:
        return "its input is no UTF-8 text"
    if stdin and any(runnable for _, _, runnable in case.files):
        return "a program of it may read the typed input, which the console keeps to the run"
    return None


def launch_arguments(case):
    args = list(case.args)
    options = list(case.options)
    return options + args


def debugged(talvero, case, work):
    """The case under the adapter: output, status, and whether it ended."""
    a = Adapter(talvero, work, case.environment())
    a.request("initialize", {"adapterID": "talvero"})
    r = a.request("launch", {"program": case.first_argument, "cwd": work,
                             "args": launch_arguments(case)})
    if not r["success"]:
        a.close()
        return None, r["message"]
    a.event("initialized")
    a.request("configurationDone")
    lines = (case.stdin or b"").decode("utf-8").split("\n")[:-1]
    while True:
        message = a.next()
        if message.get("type") != "event":
            continue
        if message["event"] == "exited":
            status = message["body"]["exitCode"]
            break
        if message["event"] == "stopped":
            # A read past the last line meets the end of the input, as a plain run does.
            typed = lines.pop(0) if lines else "\x1a"
            a.request("evaluate", {"expression": typed, "context": "repl"})
    a.event("terminated")
    a.request("disconnect", {})
    a.close()
    return (a.output(), status), None


def same_as_plain(talvero, path):
    case = load(path)
    reason = why_left_out(case)
    if reason:
        return "skip", reason
    with tempfile.TemporaryDirectory(prefix=FOLDER_PREFIX) as work:
        case.lay_out(work)
        plain = case.run(talvero, work)
        plain_files = left_in(work)
    if plain.timed_out:
        return "skip", "the plain run does not end"
    with tempfile.TemporaryDirectory(prefix=FOLDER_PREFIX) as work:
        case.lay_out(work)
        got, refused = debugged(talvero, case, work)
        debugged_files = left_in(work)
    if got is None and plain.status == 2 and not plain.stdout:
        return "pass", None  # refused before it starts, as the command line is
    if got is None:
        return "fail", "launch refused: %s" % refused
    want = (plain.stdout.decode("utf-8", "replace"), plain.status)
    if ON_WINDOWS and case.has_windows_programs:
        got = (got[0].replace("\r\n", "\n"), got[1])  # as the plain run's is taken
    if got != want:
        return "fail", "output or status differ:\n--- plain %r\n--- debugged %r" % (want, got)
    if plain_files != debugged_files:
        return "fail", "files differ:\n--- plain %r\n--- debugged %r" % (
            sorted(plain_files), sorted(debugged_files))
    return "pass", None


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    talvero = os.path.abspath(sys.argv[1])
    repository = sys.argv[2]
    failures = []
    run_exchanges(talvero, (breakpoints_in_a_loop, stepping, loop_left_by_goto,
                            breakpoints_before_launch, pause_in_an_endless_loop,
                            keyboard_from_the_console, pager_from_the_console,
                            disconnect_mid_run, program_output, malformed_messages, no_debug),
                  failures)
    passed = skipped = 0
    for path in sorted(glob.glob(os.path.join(repository, "tests", "scripts", "**", "*.TVR"),
                                 recursive=True)):
        name = os.path.relpath(path, os.path.join(repository, "tests", "scripts"))
        try:
            verdict, detail = same_as_plain(talvero, path)
        except (EOFError, queue.Empty) as e:
            verdict, detail = "fail", "the exchange broke off: %r" % e
        if verdict == "skip":
            skipped += 1
            print("skip %s: %s" % (name, detail))
        elif verdict == "fail":
            failures.append("%s: %s" % (name, detail))
        else:
            passed += 1
    for f in failures:
        print("FAIL " + f)
    print("scripts: %d the same debugged, %d left out" % (passed, skipped))
    print("%d passed, %d failed" % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
