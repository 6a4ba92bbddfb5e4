"""The tmux driver of the terminal tests: one tmux server with one 80x24 window running a shell
command, ended with all it runs whatever the outcome of the test that used it."""
import itertools
import os
import signal
import subprocess
import time

_servers = itertools.count()


class Terminal:
    """A command run in a fresh tmux server: "cd CWD && COMMAND; echo EXIT=$?" then a wait, so
    the screen stays to be read. Use it in a with statement, or call close()."""

    def __init__(self, command, cwd, env=None, utf8=False):
        self.socket = "talvero-test-%d-%d" % (os.getpid(), next(_servers))
        self.env, self.utf8 = env, utf8
        self.pane_group = self.socket_path = None
        shell = "cd '%s' && %s; echo EXIT=$?; sleep 60" % (cwd, command)
        started = self.tmux("new-session", "-d", "-s", "t", "-x", "80", "-y", "24",
                            "-P", "-F", "#{pane_pid}", shell)
        if started.returncode != 0 or not started.stdout.strip().isdigit():
            self.close()
            raise AssertionError("tmux did not start: %r" % started.stderr)
        self.pane_group = int(started.stdout.strip())
        self.socket_path = self.tmux("display-message", "-p", "#{socket_path}").stdout.strip()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null"]
                              + (["-u"] if self.utf8 else []) + list(args),
                              capture_output=True, env=self.env, check=False, encoding="utf-8",
                              errors="replace")

    def rows(self):
        """The rows of the screen, row 1 at index 0."""
        return self.tmux("capture-pane", "-p", "-t", "t").stdout.split("\n")

    def wait_for(self, text):
        """The rows once one of them starts with text."""
        for _ in range(200):
            rows = self.rows()
            if any(r.startswith(text) for r in rows):
                return rows
            time.sleep(0.05)
        raise AssertionError("no row starting %r on the screen: %r" % (text, rows))

    def type_line(self, text):
        self.tmux("send-keys", "-t", "t", "-l", text)
        self.tmux("send-keys", "-t", "t", "Enter")

    def close(self):
        """Ends the server and what runs in its window: a talvero still waiting included."""
        self.tmux("kill-server")
        if self.pane_group is not None:
            try:
                os.killpg(self.pane_group, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.pane_group = None
        if self.socket_path and os.path.exists(self.socket_path):
            os.unlink(self.socket_path)  # tmux leaves it behind
        self.socket_path = None


def screen_after(command, cwd, term=None):
    """The 24 rows of an 80x24 terminal after command has ended (rows numbered from 1), the
    screen filled with 30 junk lines before it runs."""
    if term:
        command = "export TERM=%s; %s" % (term, command)
    with Terminal("for i in $(seq 30); do echo junk$i; done; %s" % command, cwd) as terminal:
        return [""] + terminal.wait_for("EXIT=")
