#!/usr/bin/env python3
"""Holds --help, the manual page and the bash completion to the option table: every option is
in each, with its short form and the values it takes; the other spellings of an option are in
the manual page and do what the option does; an option that needs --check is refused without it
and after NAME under --check.

Usage: option_table_test.py TALVERO COMPLETION_TOOL MAN_PAGE COMPLETION_FILE
"""
import os
import re
import subprocess
import sys
import tempfile

from report import report

MORE = b"Try 'talvero --help' for more information.\n"


class Rule:
    def __init__(self, line):
        fields = line.split("\t")
        self.name, self.short, self.value = fields[0], fields[1], fields[2]
        self.needs_check = fields[3] == "1"
        self.completion = fields[4].split()
        self.also = fields[5].split()

    def forms(self):
        return [f for f in (self.short, self.name) if f]


def run(command, **kw):
    return subprocess.run(command, capture_output=True, timeout=30, stdin=subprocess.DEVNULL,
                          start_new_session=True, **kw)


def completion(script, work, words):
    """What bash's completion function offers for words, in the directory work."""
    bash = ('source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); '
            '_talvero; printf "%s\\n" "${COMPREPLY[@]}"')
    proc = run(["bash", "--norc", "-c", bash, "bash", script] + words, cwd=work, text=True)
    return sorted(n for n in proc.stdout.split("\n") if n)


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    talvero, tool, page, script = (os.path.abspath(a) for a in sys.argv[1:])
    table = run([tool, "options"], text=True).stdout
    rules = [Rule(line) for line in table.split("\n") if line]
    failures = []
    checks = 1
    if len(rules) < 10:
        failures.append("the table has %d options: %r" % (len(rules), table))

    help_text = run([talvero, "--help"], text=True).stdout
    with open(page, encoding="utf-8") as f:
        manual = f.read().replace("\\-", "-").replace("\\&", "")
    with tempfile.TemporaryDirectory(prefix="talvero-options-") as work:
        offered = completion(script, work, ["talvero", "-"])
        checks += 1
        wanted = sorted(f for rule in rules for f in rule.forms())
        if offered != wanted:
            failures.append("completion of '-' offers %s, the table has %s" % (offered, wanted))
        for rule in rules:
            # --help: "  -h, --help", or "      --codepage CP", then its text.
            checks += 1
            shown = (rule.short + ", " if rule.short else "    ") + rule.name
            shown += " " + rule.value if rule.value else ""
            if not re.search(r"^  %s +\S" % re.escape(shown), help_text, re.M):
                failures.append("--help lacks %r" % shown)
            for spelling in rule.forms() + rule.also:
                checks += 1
                if not re.search(r"(?<![\w/-])%s(?![\w-])" % re.escape(spelling), manual):
                    failures.append("the manual page lacks %s" % spelling)
            for spelling in rule.also:
                checks += 1
                proc = run([talvero, spelling], cwd=work)
                plain = run([talvero, rule.name], cwd=work)
                if (proc.returncode, proc.stdout, proc.stderr) != \
                        (plain.returncode, plain.stdout, plain.stderr):
                    failures.append("%s does not do what %s does: %r" % (spelling, rule.name,
                                                                         proc.stdout[:80]))
            if rule.value:
                checks += 1
                got = completion(script, work, ["talvero", rule.name, ""])
                if got != sorted(rule.completion):
                    failures.append("completion after %s: %s, wanted %s" % (
                        rule.name, got, rule.completion))
            if rule.needs_check:
                checks += 1
                args = [rule.name] + (["text"] if rule.name == "--format" else
                                      ["TVR207"] if rule.value else [])
                with open(os.path.join(work, "hello.TVR"), "wb") as f:
                    f.write(b"beginprogram\nendprogram\n")
                proc = run([talvero] + args + ["hello"], cwd=work)
                wanted = (2, b"", b"talvero: option '%s' needs --check\n" % rule.name.encode()
                          + MORE)
                if (proc.returncode, proc.stdout, proc.stderr) != wanted:
                    failures.append("%s without --check: %r" % (rule.name, (
                        proc.returncode, proc.stdout, proc.stderr)))
                checks += 1
                proc = run([talvero, "--check", "hello"] + args, cwd=work)
                wanted = (2, b"", b"talvero: options go before NAME: '%s' refused\n" %
                          " ".join(args).encode() + MORE)
                if (proc.returncode, proc.stdout, proc.stderr) != wanted:
                    failures.append("%s after NAME under --check: %r" % (rule.name, (
                        proc.returncode, proc.stdout, proc.stderr)))
    return report(failures, checks - len(failures), checks)


if __name__ == "__main__":
    sys.exit(main())
