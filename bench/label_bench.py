#!/usr/bin/env python3
"""Cost of the goto targets in --check and in the language server, against the script's size.

Usage: label_bench.py TALVERO [MEGABYTES]   (default 10)

Workloads: a script of MEGABYTES with a goto every 100 lines, each to a label of its own
further on; and 1,000 and 4,000 gotos, each guarded by an if and jumping to a label of its
own. For each it prints the best CPU time of three --check runs, and for the large script the
time from the language server's didOpen to its publishDiagnostics. Both grow with the size
of the script, not with the number of gotos times its size.
"""
import os
import subprocess
import sys
import tempfile
import time

from timing import best_of

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from frames import frame, read_frame as read_message  # noqa: E402,F401

FILLER = "  a line of ordinary length that matches no command, number %d\n"


def every_hundred_lines(path, megabytes):
    with open(path, "w") as f:
        f.write("beginprogram\n")
        n = 0
        while f.tell() < megabytes * 1024 * 1024:
            for _ in range(97):
                f.write(FILLER % n)
            f.write("goto\nlabel%d:\nlabel%d:\n" % (n, n))
            n += 1
        f.write("endprogram\n")
    return n


def guarded_gotos(path, count):
    with open(path, "w") as f:
        f.write("beginprogram\n")
        for i in range(count):
            f.write("if\nvariable\nx\nequals\nvalue\n1\ngoto\nlabel%d:\nendif\nlabel%d:\n" % (i, i))
        f.write("endprogram\n")


def publish_time(talvero, path):
    """Seconds from sending didOpen with the script's text to its diagnostics arriving."""
    with open(path, encoding="latin-1") as f:
        text = f.read()
    uri = "file://" + os.path.abspath(path)
    server = subprocess.Popen([talvero, "--lsp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    server.stdin.write(frame({"jsonrpc": "2.0", "id": 1, "method": "initialize",
                              "params": {"processId": None, "capabilities": {}}}))
    server.stdin.flush()
    read_message(server.stdout)
    opened = frame({"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {
        "textDocument": {"uri": uri, "languageId": "talvero", "version": 1, "text": text}}})
    start = time.perf_counter()
    server.stdin.write(opened)
    server.stdin.flush()
    while read_message(server.stdout).get("method") != "textDocument/publishDiagnostics":
        pass
    elapsed = time.perf_counter() - start
    server.stdin.write(frame({"jsonrpc": "2.0", "id": 2, "method": "shutdown"}) +
                       frame({"jsonrpc": "2.0", "method": "exit"}))
    server.stdin.close()
    server.wait()
    return elapsed


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    talvero = os.path.abspath(sys.argv[1])
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    with tempfile.TemporaryDirectory(prefix="talvero-bench-") as work:
        os.chdir(work)
        gotos = every_hundred_lines("every100.TVR", megabytes)
        print("--check, %d MB, %d gotos (one every 100 lines): %.3f s CPU" % (
            megabytes, gotos, best_of(talvero, "every100", options=["--check"], cpu=True)))
        for count in (1000, 4000):
            guarded_gotos("guarded%d.TVR" % count, count)
            print("--check, %d guarded gotos: %.3f s CPU" % (
                count, best_of(talvero, "guarded%d" % count, options=["--check"], cpu=True)))
        print("--lsp, %d MB: didOpen to publishDiagnostics %.3f s" % (
            megabytes, publish_time(talvero, "every100.TVR")))
        os.chdir("/")


if __name__ == "__main__":
    sys.exit(main())
