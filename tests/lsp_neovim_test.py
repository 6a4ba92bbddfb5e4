#!/usr/bin/env python3
"""The language server with a real client: Neovim, headless, starts talvero --lsp for a *.TVR
buffer, waits for the diagnostics and asks for a definition (tests/lsp_neovim.lua); once by
vim.lsp.start_client, once by the editor setup of misc/ (file type detection and the snippet).

Usage: lsp_neovim_test.py TALVERO
Skipped (status 77) when nvim is not installed.
"""
import os
import shutil
import subprocess
import sys
import tempfile

SCRIPT = "beginprogram\ndispaly\ngoto\nend:\nx\nend:\nendprogram\n"
WANT = ["diagnostics true",
        'diagnostic 1 0 7 2 TVR207 "dispaly" does nothing: did you mean display?',
        "definition 5 0",
        "action Change to display",
        "fixed display"]


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    nvim = shutil.which("nvim")
    if nvim is None:
        print("nvim not installed: skipped")
        return 77
    here = os.path.dirname(os.path.abspath(__file__))
    misc = os.path.join(os.path.dirname(here), "misc")
    talvero = os.path.abspath(sys.argv[1])
    failures = 0
    for setup in ([], ["--cmd", "set rtp^=" + os.path.join(misc, "vim"), "--cmd",
                       "luafile " + os.path.join(misc, "nvim", "talvero-lsp.lua")]):
        with tempfile.TemporaryDirectory(prefix="talvero-nvim-") as work:
            with open(os.path.join(work, "T.TVR"), "w") as f:
                f.write(SCRIPT)
            out = os.path.join(work, "answers")
            env = dict(os.environ, TALVERO=talvero, TALVERO_OUT=out, XDG_CONFIG_HOME=work,
                       XDG_DATA_HOME=work, XDG_STATE_HOME=work,
                       PATH=os.path.dirname(talvero) + os.pathsep + os.environ["PATH"])
            if setup:
                env["TALVERO_SNIPPET"] = "1"
            proc = subprocess.run([nvim, "--headless", "--clean", "-n", *setup, "T.TVR", "-c",
                                   "luafile " + os.path.join(here, "lsp_neovim.lua")],
                                  cwd=work, env=env, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=60)
            got = open(out).read().splitlines() if os.path.exists(out) else []
        if got != WANT:
            failures += 1
            print("FAIL %s: status %d\n--- expected\n%s\n--- got\n%s\n%s" % (
                "snippet" if setup else "start_client", proc.returncode, "\n".join(WANT),
                "\n".join(got), proc.stderr.decode()[-2000:]))
    if failures:
        return 1
    print("0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
