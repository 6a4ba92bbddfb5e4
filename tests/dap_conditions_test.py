#!/usr/bin/env python3
"""The debug adapter's conditions, hit counts, logpoints, stop before a failure, evaluate and
setVariable, through raw Debug Adapter Protocol exchanges (the Adapter of dap_test.py).

Usage: dap_conditions_test.py TALVERO
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dap_test import frames, launched, run_exchanges, scope_values, stopped  # noqa: E402


def passes_left(a):
    return frames(a)[1][0]


COUNTED = ("beginprogram\n"  # 1
           "do\n"            # 2
           "5\n"             # 3
           "display\n"       # 4
           "pass\n"          # 5
           "enddisplay\n"    # 6
           "doend\n"         # 7
           "endprogram\n")   # 8


def hit_counts(talvero, expect):
    cases = [("3", ["3 passes left"]),
             (">= 4", ["2 passes left", "1 passes left"]),
             ("% 2", ["4 passes left", "2 passes left"])]
    for hit, stops in cases:
        with tempfile.TemporaryDirectory(prefix="talvero-dap-") as work:
            a = launched(talvero, work, COUNTED, breakpoints=[{"line": 4, "hitCondition": hit}])
            got = []
            while True:
                message = a.next()
                if message.get("type") != "event":
                    continue
                if message["event"] == "stopped":
                    got.append(passes_left(a)[len("do, "):])
                    a.request("continue", {"threadId": 1})
                elif message["event"] == "exited":
                    break
            expect("hit count %r" % hit, got, stops)
            a.request("disconnect", {})
            a.close()
    with tempfile.TemporaryDirectory(prefix="talvero-dap-") as work:
        a = launched(talvero, work, COUNTED,
                     breakpoints=[{"line": 4, "hitCondition": "often"},
                                  {"line": 4, "condition": "answer is yes"}])
        expect("unreadable", [(b["verified"], b["message"].split(":")[0])
                              for b in a.placed["body"]["breakpoints"]],
               [(False, "hit count not taken"), (False, "condition not taken")])
        a.event("exited")
        a.close()


def unjudged(talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-dap-") as work:
        a = launched(talvero, work, COUNTED,
                     breakpoints=[{"line": 4, "condition": "variable nothing equals value x"},
                                  {"line": 7, "hitCondition": "5"}])
        expect("last pass", stopped(a), ("breakpoint", 7))
        r = a.request("evaluate", {"expression": "return out is more than value 1"})
        expect("evaluate refused", (r["success"], r.get("message")),
               (False, 'the condition is not judged: Variable/return file out.ret not found!'))
        a.request("continue", {"threadId": 1})
        a.event("exited")
        told = [e["body"]["output"] for e in a.events
                if e["event"] == "output" and e["body"].get("category") == "console"]
        expect("told once", told, ["breakpoint on line 4: the condition is not judged: "
                                   "Variable/return file nothing.var not found!\n"])
        expect("never stopped there", [e["body"]["reason"] for e in a.events
                                       if e["event"] == "stopped"], ["breakpoint"])
        expect("nothing written", files_of(work), [])
        a.request("disconnect", {})
        a.close()


ASKED = ("beginprogram\n"   # 1
         "do\n"             # 2
         "3\n"              # 3
         "userinput\n"      # 4
         "answer\n"         # 5
         "display\n"        # 6
         "got it\n"         # 7
         "enddisplay\n"     # 8
         "doend\n"          # 9
         "endprogram\n")    # 10


def files_of(work):
    return sorted(f for f in os.listdir(work) if f != "T.TVR")


def conditions(talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-dap-") as work:
        a = launched(talvero, work, ASKED, breakpoints=[
            {"line": 6, "condition": "variable answer equals value YES"},
            {"line": 9, "logMessage": "answer was {answer}, {{literally}}"}])
        typed = []
        for line in ["no", "yes", "maybe"]:
            body = a.event("stopped")["body"]
            expect("read %s" % line, body["reason"], "pause")
            a.request("evaluate", {"expression": line, "context": "repl"})
            typed.append(line)
            if line == "yes":
                expect("stops where it holds", stopped(a), ("breakpoint", 6))
                expect("no literal file while held", files_of(work), ["answer.var"])
                expect("evaluate a condition",
                       a.request("evaluate", {"expression": "variable answer does not equal "
                                                            "value yes"})["body"]["result"],
                       "does not hold")
                expect("evaluate a name",
                       a.request("evaluate", {"expression": "answer"})["body"]["result"],
                       "yes")
                expect("still no literal file", files_of(work), ["answer.var"])
                a.request("continue", {"threadId": 1})
        a.event("exited")
        logged = [e["body"]["output"] for e in a.events
                  if e["event"] == "output" and e["body"].get("category") == "console"]
        expect("logpoints", logged, ["answer was %s, {literally}\n" % t for t in typed])
        expect("stopped only once", [e["body"]["reason"] for e in a.events
                                     if e["event"] == "stopped"],
               ["pause", "pause", "breakpoint", "pause"])
        a.request("disconnect", {})
        expect("status", a.close(), 0)


FAILING = ("beginprogram\n"  # 1
           "display\n"       # 2
           "before\n"        # 3
           "enddisplay\n"    # 4
           "goto\n"          # 5
           "x:\n"            # 6
           "endprogram\n")   # 7


def before_a_failure(talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-dap-") as work:
        a = launched(talvero, work, FAILING, exceptions=["failure"])
        filters = a.initialize["body"]["exceptionBreakpointFilters"]
        expect("filter", [(f["filter"], f["label"]) for f in filters],
               [("failure", "before the run ends with an error")])
        expect("filter taken", a.exceptions["body"]["breakpoints"], [{"verified": True}])
        body = a.event("stopped")["body"]
        expect("stop", (body["reason"], body["description"]),
               ("exception", 'LABEL "x:" not found!'))
        expect("at the goto", frames(a)[0][1], 5)
        expect("not shown yet", "not found" in a.output(), False)
        a.request("continue", {"threadId": 1})
        expect("exited", a.event("exited")["body"], {"exitCode": 1})
        expect("shown once", a.output().count('LABEL "x:" not found!'), 1)
        a.request("disconnect", {})
        a.close()
    with tempfile.TemporaryDirectory(prefix="talvero-dap-") as work:
        a = launched(talvero, work, FAILING, exceptions=[])
        expect("no filter: ends", a.event("exited")["body"], {"exitCode": 1})
        expect("no filter: no stop", [e for e in a.events if e["event"] == "stopped"], [])
        a.close()


SET = ("beginprogram\n"  # 1
       "variable\n"      # 2
       "answer\n"        # 3
       "no\n"            # 4
       "endvariable\n"   # 5
       "if\n"            # 6
       "variable\n"      # 7
       "answer\n"        # 8
       "equals\n"        # 9
       "value\n"         # 10
       "yes\n"           # 11
       "display\n"       # 12
       "set by hand\n"   # 13
       "enddisplay\n"    # 14
       "endif\n"         # 15
       "endprogram\n")   # 16


def set_variable(talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-dap-") as work:
        a = launched(talvero, work, SET, breakpoints=[{"line": 6}], launch={"args": ["/keep"]})
        expect("at the if", stopped(a), ("breakpoint", 6))
        expect("before", scope_values(a, "Variables"), [("answer.var", "no")])
        r = a.request("setVariable", {"variablesReference": 1, "name": "answer.var",
                                      "value": "yes"})
        expect("set", (r["success"], r["body"]["value"]), (True, "yes"))
        with open(os.path.join(work, "answer.var"), "rb") as f:
            expect("written as the language writes it", f.read(), b"yes\r\n")
        expect("after", scope_values(a, "Variables"), [("answer.var", "yes")])
        a.request("continue", {"threadId": 1})
        a.event("exited")
        expect("the run sees it", "set by hand" in a.output(), True)
        a.request("disconnect", {})
        a.close()


JUMPS = ("beginprogram\n"    # 1
         "display\n"         # 2
         "first\n"           # 3
         "enddisplay\n"      # 4
         "display\n"         # 5
         "skipped\n"         # 6
         "enddisplay\n"      # 7
         "Later:\n"          # 8: a label outside every loop
         "do\n"              # 9
         "2\n"               # 10
         "inner:\n"          # 11: inside the loop
         "display\n"         # 12
         "looped\n"          # 13
         "enddisplay\n"      # 14
         "doend\n"           # 15
         "endprogram\n")     # 16


def targets(a, line):
    body = a.request("gotoTargets", {"source": {"path": "T.TVR"}, "line": line})["body"]
    return [(t["label"], t["line"]) for t in body["targets"]]


def moving_the_run(talvero, expect):
    with tempfile.TemporaryDirectory(prefix="talvero-dap-") as work:
        a = launched(talvero, work, JUMPS, breakpoints=[{"line": 5}, {"line": 12}])
        expect("capability", a.initialize["body"]["supportsGotoTargetsRequest"], True)
        expect("at the display", stopped(a), ("breakpoint", 5))
        expect("a label outside the loops", targets(a, 8), [("later:", 8)])
        expect("no label", targets(a, 6), [])
        expect("a label inside a loop", targets(a, 11), [])
        expect("goto", a.request("goto", {"threadId": 1, "targetId": 8})["success"], True)
        expect("moved", stopped(a), ("goto", 9))
        a.request("continue", {"threadId": 1})
        expect("in the loop", stopped(a), ("breakpoint", 12))
        expect("no move while a loop is open", targets(a, 8), [])
        expect("goto refused", a.request("goto", {"threadId": 1, "targetId": 8})["success"],
               False)
        a.request("setBreakpoints", {"source": {"path": os.path.join(work, "T.TVR")},
                                     "breakpoints": []})
        a.request("continue", {"threadId": 1})
        a.event("exited")
        shown = a.output()
        expect("the display passed over", ("first" in shown, "skipped" in shown,
                                           shown.count("looped")), (True, False, 2))
        a.request("disconnect", {})
        a.close()


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    talvero = os.path.abspath(sys.argv[1])
    failures = []
    run_exchanges(talvero, (hit_counts, unjudged, conditions, before_a_failure, set_variable,
                            moving_the_run), failures)
    for f in failures:
        print("FAIL " + f)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
