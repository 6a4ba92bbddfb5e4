#!/usr/bin/env python3
"""The language server's diagnostics after a one-line change of a large document.

Usage: lsp_change_bench.py TALVERO [MEGABYTES]   (default 1)

Opens a script of MEGABYTES (a goto every 100 lines, as label_bench.py writes it), then
changes one line at a time by a ranged change (incremental sync), ten times, each time
waiting for the diagnostics of that version. Prints the median time from sending the change
to the diagnostics arriving, and that time less the server's debounce (30 ms): how long the
check itself takes once the input has paused.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

from label_bench import every_hundred_lines, frame, read_message

DEBOUNCE = 0.030


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    talvero = os.path.abspath(sys.argv[1])
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    with tempfile.TemporaryDirectory(prefix="talvero-bench-") as work:
        path = os.path.join(work, "big.TVR")
        every_hundred_lines(path, megabytes)
        with open(path, encoding="latin-1") as f:
            text = f.read()
        uri = "file://" + path
        server = subprocess.Popen([talvero, "--lsp"], cwd=work, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE)

        def send(message):
            server.stdin.write(frame(message))
            server.stdin.flush()

        def published(version):
            while True:
                message = read_message(server.stdout)
                if (message.get("method") == "textDocument/publishDiagnostics" and
                        message["params"].get("version") == version):
                    return message

        send({"jsonrpc": "2.0", "id": 1, "method": "initialize",
              "params": {"processId": None, "capabilities": {}}})
        read_message(server.stdout)
        send({"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {"textDocument": {
            "uri": uri, "languageId": "talvero", "version": 1, "text": text}}})
        published(1)
        times = []
        for version in range(2, 12):
            line = 50 + version * 1000  # a filler line, rewritten in place
            start = time.perf_counter()
            send({"jsonrpc": "2.0", "method": "textDocument/didChange", "params": {
                "textDocument": {"uri": uri, "version": version},
                "contentChanges": [{"range": {"start": {"line": line, "character": 0},
                                              "end": {"line": line, "character": 10}},
                                    "text": "  changed "}]}})
            published(version)
            times.append(time.perf_counter() - start)
        send({"jsonrpc": "2.0", "id": 2, "method": "shutdown"})
        send({"jsonrpc": "2.0", "method": "exit"})
        server.stdin.close()
        server.wait()
    median = statistics.median(times)
    print("--lsp, %d MB, one-line change to diagnostics: median %.1f ms, %.1f ms after the "
          "debounce" % (megabytes, median * 1000, (median - DEBOUNCE) * 1000))


if __name__ == "__main__":
    sys.exit(main())
