#!/usr/bin/env python3
"""The WebAssembly build in a real browser: headless Chromium loads tests/wasm/browser_page.html
from a server on the loopback address, which runs the tour with the examples' helpers in a
worker, stops a run that waits for the keyboard and checks a script; the page posts what it saw.

Usage: browser_test.py BUILD_DIR SOURCE_DIR

Skips (status 77) where there is no Chromium.
"""
import http.server
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from report import report  # noqa: E402

TYPES = {".js": "text/javascript", ".wasm": "application/wasm", ".html": "text/html",
         ".TVR": "application/octet-stream"}


def serve(build, source, results):
    """A server of the page, the build and the examples, which keeps what /result receives."""
    roots = {"/build/": build, "/examples/": os.path.join(source, "examples"),
             "/page/": os.path.join(source, "tests", "wasm")}

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            for prefix, root in roots.items():
                if self.path.startswith(prefix):
                    name = self.path[len(prefix):]
                    path = os.path.join(root, name)
                    if "/.." not in self.path and os.path.isfile(path):
                        with open(path, "rb") as f:
                            body = f.read()
                        self.send_response(200)
                        self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1],
                                                                   "application/octet-stream"))
                        self.send_header("Content-Length", str(len(body)))
                        self.end_headers()
                        self.wfile.write(body)
                        return
            self.send_error(404)

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            results.append(json.loads(self.rfile.read(length)))
            self.send_response(204)
            self.end_headers()

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def browse(url, results, profile):
    browser = subprocess.Popen(
        ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
         "--user-data-dir=" + profile, url],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        for _ in range(600):
            if results or browser.poll() is not None:
                break
            threading.Event().wait(0.1)
    finally:
        # The browser's own processes (renderer, GPU) are of its session: all of them go.
        os.killpg(browser.pid, signal.SIGKILL)
        browser.wait()


def failures_of(seen):
    failures = []
    if "error" in seen:
        return ["the page failed: " + seen["error"]]
    out = seen["tourOutput"]
    if seen["tour"] != {"status": 0, "stopped": False}:
        failures.append("the tour ended with %r" % seen["tour"])
    for wanted in ("You typed:\nAda\n", "  Hello, Ada Lovelace!\n",
                   "Deleting any .VAR/.RET files...\n"):
        if wanted not in out:
            failures.append("the tour's output lacks %r" % wanted)
    if not out.startswith("T.A.L.V.E.R.O.  Script interpreter, WebAssembly edition\n"):
        failures.append("the tour's output starts %r" % out[:80])
    if seen["clears"] < 1:
        failures.append("the screen was never cleared")
    if seen["tourFolder"] != ["report.TVR", "tour.TVR"]:
        failures.append("the tour left %r" % seen["tourFolder"])
    if seen["stopped"] != {"status": None, "stopped": True}:
        failures.append("the stopped run ended with %r" % seen["stopped"])
    if seen["stoppedFolder"] != ["HANG.TVR", "first.var"]:
        failures.append("the stopped run left %r" % seen["stoppedFolder"])
    findings = seen["check"]["report"]["files"][0]["findings"]
    if seen["check"]["status"] != 1 or [f["code"] for f in findings] != ["TVR114"]:
        failures.append("the check gave %r" % seen["check"])
    return failures


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    if shutil.which("chromium") is None:
        print("SKIP: no chromium")
        return 77
    results = []
    server = serve(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), results)
    url = "http://127.0.0.1:%d/page/browser_page.html" % server.server_address[1]
    # A process of the browser's may still be leaving its profile as the folder goes.
    with tempfile.TemporaryDirectory(prefix="talvero-chromium-",
                                     ignore_cleanup_errors=True) as profile:
        browse(url, results, profile)
    server.shutdown()
    if not results:
        return report(["the page posted nothing within 60 seconds"], 0, 1)
    seen = results[0]
    failures = failures_of(seen)
    if not failures:
        print("load %.0f ms, first run of the tour %.0f ms" % (seen["loadMs"], seen["tourMs"]))
    return report(failures, 0 if failures else 1, 1)


if __name__ == "__main__":
    sys.exit(main())
