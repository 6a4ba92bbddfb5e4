#!/usr/bin/env python3
"""The debug adapter's run in the client's terminal: the test is the client, answers the
adapter's runInTerminal by starting the asked command (its env and cwd) in a tmux window, and
reads that screen: the script's text, the clear, typed lines and the pager as on a terminal,
while breakpoints, pause and the end still go through the protocol. Also the fallbacks to the
debug console: a client that runs no terminal, a refused runInTerminal, a terminal process that
does not prove itself.

Usage: dap_terminal_test.py TALVERO    (without tmux, or on Windows, the fallbacks only)
"""
import json
import os
import shlex
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from case_model import ON_WINDOWS  # noqa: E402
from dap_test import Adapter, frames, run_exchanges, write  # noqa: E402
from tmux_terminal import Terminal  # noqa: E402

SCRIPT = ("beginprogram\n"       # 1
          "display\n"            # 2
          "before the clear\n"   # 3
          "enddisplay\n"         # 4
          "newscreen\n"          # 5
          "display\n"            # 6
          "hello terminal\n"     # 7
          "enddisplay\n"         # 8
          "userinput\n"          # 9
          "name\n"               # 10
          "display\n"            # 11: a breakpoint
          "after input\n"        # 12
          "enddisplay\n"         # 13
          "variable\n"           # 14
          "long\n"               # 15
          + "".join("page line %d\n" % i for i in range(1, 31)) +  # 16-45
          "endvariable\n"        # 46
          "viewvariable\n"       # 47
          "long\n"               # 48
          "#p\n"                 # 49: a program, on the terminal too
          "0\n"                  # 50
          "display\n"            # 51
          "the end\n"            # 52
          "enddisplay\n"         # 53
          "endprogram\n")        # 54
PROGRAM = "#!/bin/sh\n[ -t 0 ] && [ -t 1 ] && echo \"program on a terminal, TERM=$TERM\"\n"


def initialized(talvero, work, supports=True):
    a = Adapter(talvero, work)
    a.request("initialize", {"adapterID": "talvero", "linesStartAt1": True,
                             "supportsRunInTerminalRequest": supports})
    return a


def reverse_request(a):
    """The adapter's next request to the client."""
    while True:
        message = a.next()
        if message.get("type") == "request":
            return message


def answer(a, request, success=True, body=None, message=None):
    reply = {"seq": 0, "type": "response", "request_seq": request["seq"],
             "command": request["command"], "success": success}
    if body is not None:
        reply["body"] = body
    if message is not None:
        reply["message"] = message
    a.seq += 1
    reply["seq"] = a.seq
    a.send_raw(json.dumps(reply).encode())


def in_tmux(args):
    """The asked command as a shell line: its environment, then its arguments."""
    env = " ".join(shlex.quote("%s=%s" % kv) for kv in args["env"].items())
    return "env %s %s" % (env, " ".join(shlex.quote(x) for x in args["args"]))


def wait_rows(terminal, test, what):
    for _ in range(200):
        rows = terminal.rows()
        if test(rows):
            return rows
        time.sleep(0.05)
    raise AssertionError("%s: not on the screen: %r" % (what, rows))


def console_text(a):
    return "".join(e["body"]["output"] for e in a.events
                   if e["event"] == "output" and e["body"].get("category") == "console")


def run_in_terminal(talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-dapt-") as work:
        write(work, "T.TVR", SCRIPT)
        write(work, "#p", PROGRAM, runnable=True)
        a = initialized(talvero, work)
        launch = a.send("launch", {"program": "T", "cwd": work, "console": "integratedTerminal"})
        asked = reverse_request(a)
        args = asked["arguments"]
        expect("asked", (asked["command"], args["kind"], args["cwd"], len(args["args"]),
                         os.path.isabs(args["args"][0]), args["args"][1:], list(args["env"])),
               ("runInTerminal", "integrated", work, 2, True, ["--dap"],
                ["TALVERO_DAP_TERMINAL"]))
        rendezvous = os.path.dirname(args["env"]["TALVERO_DAP_TERMINAL"].split(":", 1)[1])
        expect("rendezvous only the user's", os.stat(rendezvous).st_mode & 0o777, 0o700)
        answer(a, asked, body={"processId": 1})
        # Something that does not prove itself is refused, and the wait goes on.
        intruder = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        intruder.connect(os.path.join(rendezvous, "socket"))
        intruder.sendall(b"0" * 32 + b"\nxterm\n")
        intruder.settimeout(10)
        expect("intruder refused", intruder.recv(16), b"")
        intruder.close()
        # The shell fills the screen first: the start-up clear wipes it.
        command = ("echo $TERM > shell.term; for i in $(seq 30); do echo junk$i; done; "
                   + in_tmux(args))
        with Terminal(command, args["cwd"]) as terminal:
            expect("launched", a.response(launch)["success"], True)
            expect("rendezvous removed", os.path.exists(rendezvous), False)
            a.event("initialized")
            placed = a.request("setBreakpoints", {
                "source": {"path": os.path.join(work, "T.TVR")}, "breakpoints": [{"line": 11}]})
            expect("placed", placed["body"]["breakpoints"][0]["verified"], True)
            a.request("configurationDone")
            rows = wait_rows(terminal, lambda r: "hello terminal" in r, "the script's text")
            expect("cleared", (any("junk" in r for r in rows),
                               any("before the clear" in r for r in rows), rows[0]),
                   (False, False, "hello terminal"))
            # The run waits for the line in the terminal; a pause meanwhile stops it there.
            a.request("pause", {"threadId": 1})
            body = a.event("stopped")["body"]
            expect("pause in the read", (body["reason"], body.get("description")),
                   ("pause", "userinput waits for a line: type it in the terminal (line 9)"))
            expect("stopped at", frames(a)[0][1], 9)
            a.request("continue", {"threadId": 1})
            terminal.type_line("ada")
            body = a.event("stopped")["body"]
            expect("breakpoint after the read", (body["reason"], frames(a)[0][1]),
                   ("breakpoint", 11))
            evaluated = a.request("evaluate", {"expression": "name", "context": "watch"})
            expect("typed value", evaluated["body"]["result"], "ada")
            with open(os.path.join(work, "name.var"), "rb") as f:
                expect("value file", f.read(), b"ada\r\n")
            a.request("continue", {"threadId": 1})
            rows = wait_rows(terminal, lambda r: any("page line 24" in x for x in r), "the pager")
            expect("pager waits", (any("page line 25" in r for r in rows),
                                   any("the end" in r for r in rows)), (False, False))
            terminal.type_line("")
            rows = wait_rows(terminal, lambda r: any(x.startswith("EXIT=") for x in r), "the end")
            with open(os.path.join(work, "shell.term")) as f:
                shown = "program on a terminal, TERM=" + f.read().strip()
            expect("run ended in the terminal", (any("the end" in r for r in rows),
                                                 shown in rows,
                                                 [r for r in rows if r.startswith("EXIT=")]),
                   (True, True, ["EXIT=0"]))
            expect("exited", a.event("exited")["body"], {"exitCode": 0})
            a.event("terminated")
            expect("no run output as events", [e["body"]["output"] for e in a.events
                                               if e["event"] == "output"
                                               and e["body"].get("category") == "stdout"], [])
            a.request("disconnect", {})
            expect("adapter status", a.close(), 0)


def disconnect_in_terminal_read(talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-dapt-") as work:
        write(work, "T.TVR", "beginprogram\nuserinput\nwaits\nendprogram\n")
        a = initialized(talvero, work)
        launch = a.send("launch", {"program": "T", "cwd": work, "console": "externalTerminal",
                                   "args": ["--no-clear"]})
        asked = reverse_request(a)
        expect("external kind", asked["arguments"]["kind"], "external")
        answer(a, asked, body={})
        # A TERM that is no terminfo name is taken as none: the terminal is still handed over.
        command = "export TERM=odd/name; " + in_tmux(asked["arguments"])
        with Terminal(command, asked["arguments"]["cwd"]) as terminal:
            a.response(launch)
            a.request("configurationDone")
            wait_rows(terminal, lambda r: any("Interpreting" in x for x in r), "the banner")
            a.request("pause", {"threadId": 1})
            expect("paused", a.event("stopped")["body"]["reason"], "pause")
            a.request("disconnect", {})
            expect("adapter ends", a.exits_by_itself(), 0)
            rows = wait_rows(terminal, lambda r: any(x.startswith("EXIT=") for x in r),
                             "the terminal's end")
            expect("the run's status, as an interrupted run's",
                   [r for r in rows if r.startswith("EXIT=")], ["EXIT=130"])
            expect("nothing typed", os.path.exists(os.path.join(work, "waits.var")), False)
        a.close()


def ctrl_c_breaks_in(talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-dapt-") as work:
        write(work, "T.TVR", "beginprogram\nvariable\nx\n1\nendvariable\nagain:\ngoto\n"
                             "again:\nendprogram\n")
        a = initialized(talvero, work)
        launch = a.send("launch", {"program": "T", "cwd": work, "console": "integratedTerminal"})
        asked = reverse_request(a)
        answer(a, asked, body={})
        with Terminal(in_tmux(asked["arguments"]), asked["arguments"]["cwd"]) as terminal:
            a.response(launch)
            a.request("configurationDone")
            wait_rows(terminal, lambda r: any("Interpreting" in x for x in r), "the banner")
            for turn in ("first", "second"):
                terminal.tmux("send-keys", "-t", "t", "C-c")
                body = a.event("stopped")["body"]
                expect("Ctrl-C pauses, " + turn, (body["reason"], frames(a)[0][1]),
                       ("pause", 7))
                expect("the terminal's process stays, " + turn,
                       any("EXIT=" in r for r in terminal.rows()), False)
                a.request("continue", {"threadId": 1})
            a.request("terminate", {})
            a.event("terminated")
            # The terminal echoes each Ctrl-C as ^C before the shell's line.
            rows = wait_rows(terminal, lambda r: any("EXIT=" in x for x in r),
                             "the terminal's end")
            expect("ended by terminate", [r[r.index("EXIT="):] for r in rows if "EXIT=" in r],
                   ["EXIT=130"])
            a.request("disconnect", {})
            expect("adapter status", a.close(), 0)


FALLBACK = "beginprogram\ndisplay\nin the console\nenddisplay\nendprogram\n"


def fallbacks(talvero, expect):
    # A client that did not say it runs terminals: the debug console, as said.
    with tempfile.TemporaryDirectory(prefix="talvero-dapt-") as work:
        write(work, "T.TVR", FALLBACK)
        a = initialized(talvero, work, supports=False)
        r = a.request("launch", {"program": "T", "cwd": work, "console": "integratedTerminal"})
        expect("no support: launched", r["success"], True)
        expect("no support: said", console_text(a),
               "console \"integratedTerminal\" is not taken (the client did not say it supports "
               "runInTerminal): the run's screen and keyboard are the debug console\n")
        a.request("configurationDone")
        a.event("exited")
        expect("no support: output in the console", "in the console\n" in a.output(), True)
        a.request("disconnect", {})
        a.close()
    # Windows takes no terminal: it says so and asks nothing of the client.
    if ON_WINDOWS:
        with tempfile.TemporaryDirectory(prefix="talvero-dapt-") as work:
            write(work, "T.TVR", FALLBACK)
            a = initialized(talvero, work)
            r = a.request("launch", {"program": "T", "cwd": work,
                                     "console": "integratedTerminal"})
            expect("windows: launched", r["success"], True)
            expect("windows: said", console_text(a),
                   "console \"integratedTerminal\" is not taken (this system's debug adapter "
                   "takes no terminal of the client's): the run's screen and keyboard are the "
                   "debug console\n")
            a.request("configurationDone")
            a.event("exited")
            expect("windows: output in the console", "in the console\n" in a.output(), True)
            a.request("disconnect", {})
            a.close()
        return
    # runInTerminal refused: the debug console, and no rendezvous left.
    with tempfile.TemporaryDirectory(prefix="talvero-dapt-") as work:
        write(work, "T.TVR", FALLBACK)
        a = initialized(talvero, work)
        launch = a.send("launch", {"program": "T", "cwd": work, "console": "integratedTerminal"})
        asked = reverse_request(a)
        rendezvous = os.path.dirname(
            asked["arguments"]["env"]["TALVERO_DAP_TERMINAL"].split(":", 1)[1])
        answer(a, asked, success=False, message="no terminal here")
        expect("refused: launched", a.response(launch)["success"], True)
        expect("refused: said", console_text(a),
               "console \"integratedTerminal\" is not taken (the client refused runInTerminal: "
               "no terminal here): the run's screen and keyboard are the debug console\n")
        expect("refused: rendezvous removed", os.path.exists(rendezvous), False)
        a.request("configurationDone")
        a.event("exited")
        expect("refused: output in the console", "in the console\n" in a.output(), True)
        a.request("disconnect", {})
        a.close()
    # Answered, but nothing connects: the debug console after the wait, and a process started
    # too late finds no adapter.
    with tempfile.TemporaryDirectory(prefix="talvero-dapt-") as work:
        write(work, "T.TVR", FALLBACK)
        a = initialized(talvero, work)
        launch = a.send("launch", {"program": "T", "cwd": work, "console": "integratedTerminal"})
        asked = reverse_request(a)
        answer(a, asked, body={})
        expect("no connection: launched", a.response(launch)["success"], True)
        expect("no connection: said", console_text(a),
               "console \"integratedTerminal\" is not taken (the process in the client's "
               "terminal: it did not connect within 10 seconds): the run's screen and keyboard "
               "are the debug console\n")
        late = subprocess.run(asked["arguments"]["args"], cwd=work, capture_output=True,
                              env=dict(os.environ, **asked["arguments"]["env"]), timeout=20)
        expect("too late", (late.returncode, late.stdout, late.stderr),
               (1, b"", b"talvero: the debugger's terminal cannot reach its debug adapter: "
                        b"No such file or directory\n"))
        a.request("configurationDone")
        a.event("exited")
        a.request("disconnect", {})
        a.close()
    # A console the adapter does not know: as before.
    with tempfile.TemporaryDirectory(prefix="talvero-dapt-") as work:
        write(work, "T.TVR", FALLBACK)
        a = initialized(talvero, work)
        a.request("launch", {"program": "T", "cwd": work, "console": "somewhereElse"})
        expect("unknown console: said", console_text(a),
               "console \"somewhereElse\" is not taken: the run's screen and keyboard are the "
               "debug console\n")
        a.request("disconnect", {})
        a.close()


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    talvero = os.path.abspath(sys.argv[1])
    failures = []
    exchanges = [fallbacks]
    if ON_WINDOWS:
        print("Windows: the fallbacks only, its adapter takes no terminal")
    elif shutil.which("tmux") is None:
        print("tmux not found: the terminal's exchanges skipped")
    else:
        exchanges += [run_in_terminal, disconnect_in_terminal_read, ctrl_c_breaks_in]
    run_exchanges(talvero, exchanges, failures)
    for f in failures:
        print("FAIL " + f)
    print("%d exchanges, %d failures" % (len(exchanges), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
