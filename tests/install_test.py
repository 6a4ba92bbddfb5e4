#!/usr/bin/env python3
"""Installs the build into a temporary prefix and uses what it installed, from another directory.

Usage: install_test.py CMAKE BUILD_DIR VERSION

Checks the installed binary (--version, --help, --lsp through the server beside it, the examples
run from a copy), the manual page
(gzipped, naming the installed documents), the documentation with the licence, the bash
completion (loaded into bash and asked for names, and for every option of --help), the Vim
files, and, where cpack and dpkg-deb are present, the Debian package the build folder makes,
with lintian where it is installed; then a stripped install over folders of the user's, undone
by the README's uninstall commands.
"""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

from lsp_handshake import serves
from report import report

INSTALLED = ["bin/talvero", "bin/talvero-server", "share/man/man1/talvero.1.gz", "share/doc/talvero/README.md",
             "share/doc/talvero/copyright", "share/doc/talvero/changelog.gz",
             "share/doc/talvero/language.md", "share/doc/talvero/examples/tour.TVR",
             "share/doc/talvero/examples/#greet", "share/bash-completion/completions/talvero",
             "share/vim/vimfiles/syntax/talvero.vim", "share/vim/vimfiles/ftdetect/talvero.vim",
             "share/nvim/site/plugin/talvero-lsp.lua", "share/nvim/site/plugin/talvero-dap.lua",
             "share/nvim/site/syntax/talvero.vim",
             "share/nvim/site/ftdetect/talvero.vim", "share/talvero/vscode/package.json",
             "share/talvero/vscode/syntaxes/talvero.tmLanguage.json"]

# (words typed so far, the last one being completed; the names offered, sorted)
COMPLETIONS = [
    (["talvero", "t"], ["tour"]),
    (["talvero", "C"], ["choose"]),
    (["talvero", "--no"], ["--no-clear"]),
    (["talvero", "--no-clear", "re"], ["report"]),
    (["talvero", "tour", ""], ["/keep"]),
    (["talvero", "--codepage", "4"], ["437"]),
    (["talvero", "sub/"], ["sub/Inner"]),
    (["talvero", "tour", "/keep", ""], []),
    (["talvero", "tour", "x", ""], ["/keep"]),
    (["talvero", "tour", "x", "/keep", ""], []),
    (["talvero", "--format", "j"], ["json"]),
    (["talvero", "--format=", ], ["--format=gcc", "--format=json", "--format=sarif", "--format=text"]),
    (["talvero", "--check", "--ignore", "TVR204", "t"], ["tour"]),
    (["talvero", "--codepage=", ], ["--codepage=437", "--codepage=850"]),
    (["talvero", "--codepage=8"], ["--codepage=850"]),
    (["talvero", "--codepage", "=", ""], ["437", "850"]),
    (["talvero", "--codepage", "=", "4"], ["437"]),
    (["talvero", "--codepage", "=", "437", "t"], ["tour"]),
    (["talvero", "hello.T"], ["hello.TVR"]),
    (["talvero", "sub/inner.t"], ["sub/Inner.tvr"]),
    (["talvero", "--check", "tour", "c"], ["choose"]),
]

# Lintian tags that a package without a published contact address cannot avoid, each with why.
LINTIAN_ACCEPTED = {
    "bogus-mail-host": "the maintainer field needs an address and the project publishes none",
    "bogus-mail-host-in-debian-changelog": "the changelog's trailer line needs one too",
}


def help_options(text):
    """The options that a --help text names."""
    return sorted(set(re.findall(r"(?<![\w-])--?[a-zA-Z][\w-]*|(?<=\s)--(?=\s)", text)))


def run(command, **kw):
    return subprocess.run(command, capture_output=True, timeout=120, **kw)


def proc_help_text(talvero):
    return run([talvero, "--help"], text=True).stdout


def completion(script, work, words):
    """The names bash's completion function offers for words, in the directory work."""
    bash = ('source "$1"; complete -p talvero >/dev/null || exit 3; shift; COMP_WORDS=("$@"); '
            'COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _talvero; printf "%s\\n" "${COMPREPLY[@]}"')
    proc = run(["bash", "--norc", "-c", bash, "bash", script] + words, cwd=work, text=True)
    return proc.returncode, sorted(n for n in proc.stdout.split("\n") if n)


VIM_SCRIPT = """set rtp^=%s
filetype on
syntax enable
edit %s
let out = [&filetype]
for l in range(1, line('$'))
  call add(out, synIDattr(synID(l, 1, 1), 'name') . ' ' . getline(l))
endfor
call writefile(out, '%s')
qall!
"""


def check_vim(vimfiles, work, failures):
    """The installed Vim files detect a .TVR file and mark its parts."""
    if shutil.which("vim") is None:
        print("no vim: the syntax file is not loaded")
        return 0, 0
    with open(os.path.join(work, "check.vim"), "w") as f:
        f.write(VIM_SCRIPT % (vimfiles, os.path.join(work, "hello.TVR"),
                              os.path.join(work, "vim.out")))
    run(["vim", "-Nu", "NONE", "-i", "NONE", "-es", "-S", os.path.join(work, "check.vim")])
    try:
        with open(os.path.join(work, "vim.out")) as f:
            lines = f.read().split("\n")
    except OSError:
        lines = []
    wanted = ["talvero", "tvrShebang #!/usr/bin/env talvero", "tvrBegin beginprogram",
              "tvrKeyword display", "tvrDisplay Hello from an executable script.",
              "tvrKeyword enddisplay", "tvrEnd endprogram"]
    lacking = [w for w in wanted if w not in lines]
    if lacking:
        failures.append("vim: lacks %s in %s" % (lacking, lines))
        return 0, 1
    return 1, 1


def readme_uninstall(build):
    """The README's uninstall commands, for the build directory build."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "README.md")) as f:
        readme = f.read()
    block = re.search(r"^To uninstall.*?^```sh\n(.*?)^```", readme, re.M | re.S)
    return block.group(1).replace("build/", build + "/") if block else None


def tree(root):
    """Every folder and file under root, relative, with root as "."."""
    found = ["."]
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            found.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(found)


def check_uninstall(cmake, build, failures):
    """A stripped install, installed twice over, then the README's uninstall: what the user
    had there before stays, folders included, and nothing else."""
    commands = readme_uninstall(build)
    if commands is None:
        failures.append("the README has no uninstall commands")
        return 0, 1
    passed = 0
    with tempfile.TemporaryDirectory(prefix="talvero-uninstall-") as prefix:
        os.makedirs(os.path.join(prefix, "share", "man"))
        os.makedirs(os.path.join(prefix, "bin"))
        with open(os.path.join(prefix, "share", "man", "mine"), "w") as f:
            f.write("a file of the user's\n")
        before = tree(prefix)
        for _ in range(2):
            proc = run([cmake, "--install", build, "--prefix", prefix, "--strip"])
        with open(os.path.join(prefix, "bin", "talvero"), "rb") as f:
            binary = f.read()
        if proc.returncode != 0 or b".symtab\0" in binary or b".debug_info\0" in binary:
            failures.append("cmake --install --strip: status %d, symbols left: %s" % (
                proc.returncode, b".symtab\0" in binary))
        else:
            passed += 1
        proc = run(["sh", "-e", "-c", commands])
        left = tree(prefix)
        if proc.returncode != 0 or left != before:
            failures.append("the README's uninstall: status %d, %r; left %s, wanted %s" % (
                proc.returncode, proc.stderr, left, before))
        else:
            passed += 1
    return passed, 2


def check_package(cmake, build, failures):
    """cpack -G DEB: a package holding the binary, its page and completion, with dependencies."""
    cpack = os.path.join(os.path.dirname(cmake), "cpack")
    if not os.path.exists(cpack) or shutil.which("dpkg-deb") is None:
        print("no cpack or dpkg-deb: the package is not checked")
        return 0, 0
    with tempfile.TemporaryDirectory(prefix="talvero-deb-") as out:
        proc = run([cpack, "--config", os.path.join(build, "CPackConfig.cmake"), "-G", "DEB",
                    "-B", out])
        debs = [f for f in os.listdir(out) if f.endswith(".deb")]
        if proc.returncode != 0 or len(debs) != 1:
            failures.append("cpack -G DEB: status %d, %s, %r" % (proc.returncode, debs,
                                                                proc.stderr))
            return 0, 1
        deb = os.path.join(out, debs[0])
        listing = run(["dpkg-deb", "-c", deb], text=True).stdout
        depends = run(["dpkg-deb", "-f", deb, "Depends"], text=True).stdout
        lacking = [f for f in ("./usr/bin/talvero", "./usr/bin/talvero-server",
                               "./usr/share/man/man1/talvero.1.gz",
                               "./usr/share/bash-completion/completions/talvero",
                               "./usr/share/doc/talvero/copyright",
                               "./usr/share/doc/talvero/changelog.gz")
                   if f not in listing]
        if lacking or "libc6" not in depends:
            failures.append("package %s lacks %s, depends %r" % (debs[0], lacking, depends))
            return 0, 1
        # The package's talvero --lsp reaches the package's server beside it.
        unpacked = os.path.join(out, "unpacked")
        run(["dpkg-deb", "-x", deb, unpacked])
        failure = serves([os.path.join(unpacked, "usr/bin/talvero"), "--lsp"], out)
        if failure:
            failures.append("packaged --lsp: " + failure)
            return 0, 1
        return check_lintian(deb, failures)


def check_lintian(deb, failures):
    """No lintian error but those of LINTIAN_ACCEPTED."""
    if shutil.which("lintian") is None:
        print("no lintian: the package is not linted")
        return 1, 1
    proc = run(["lintian", "--tag-display-limit", "0", deb], text=True)
    tags = re.findall(r"^E: \S+: (\S+)", proc.stdout, re.M)
    errors = [line for line in proc.stdout.split("\n") if line.startswith("E:")]
    unexpected = [line for line, tag in zip(errors, tags) if tag not in LINTIAN_ACCEPTED]
    if unexpected or len(tags) != len(errors):
        failures.append("lintian: %s" % unexpected)
        return 1, 2
    return 2, 2


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    cmake, build, version = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    failures = []
    checks = 0
    with tempfile.TemporaryDirectory(prefix="talvero-install-") as prefix, \
            tempfile.TemporaryDirectory(prefix="talvero-elsewhere-") as work:
        proc = run([cmake, "--install", build, "--prefix", prefix])
        checks += 1
        if proc.returncode != 0:
            failures.append("cmake --install: %r" % proc.stderr)
            return report(failures, 0, checks)
        checks += 1
        vim_line = "set runtimepath+=%s/share/vim/vimfiles" % prefix
        if vim_line.encode() not in proc.stdout:
            failures.append("the install does not say %r: %r" % (vim_line, proc.stdout))
        for path in INSTALLED:
            checks += 1
            if not os.path.isfile(os.path.join(prefix, path)):
                failures.append("not installed: %s" % path)
        talvero = os.path.join(prefix, "bin/talvero")

        checks += 1
        proc = run([talvero, "--version"], cwd=work)
        built = run([os.path.join(build, "talvero"), "--version"]).stdout
        if (proc.returncode, proc.stdout) != (0, built) or not built.startswith(
                ("talvero %s\n" % version).encode()):
            failures.append("installed --version: %r" % ((proc.returncode, proc.stdout),))

        # --lsp reaches the server installed beside the binary.
        checks += 1
        failure = serves([talvero, "--lsp"], work)
        if failure:
            failures.append("installed --lsp: " + failure)

        # The examples, copied out of the documentation, run by the installed binary.
        shutil.copytree(os.path.join(prefix, "share/doc/talvero/examples"), work,
                        dirs_exist_ok=True, symlinks=True)
        checks += 1
        proc = run([talvero, "tour"], cwd=work, input=b"Ada\n", start_new_session=True)
        if proc.returncode != 0 or b"  Hello, Ada!\n" not in proc.stdout:
            failures.append("installed tour: %r" % ((proc.returncode, proc.stdout),))
        checks += 1
        env = dict(os.environ, PATH=os.path.dirname(talvero) + os.pathsep + os.environ["PATH"])
        proc = run(["./hello.TVR"], cwd=work, env=env, start_new_session=True)
        if proc.returncode != 0 or b"Hello from an executable script.\n" not in proc.stdout:
            failures.append("installed ./hello.TVR: %r" % ((proc.returncode, proc.stdout),))

        checks += 1
        with gzip.open(os.path.join(prefix, "share/man/man1/talvero.1.gz"), "rt") as f:
            page = f.read()
        proc = run(["groff", "-ww", "-z", "-man"], input=page.encode())
        docs = os.path.join(prefix, "share/doc/talvero")
        if proc.returncode != 0 or proc.stderr or ("talvero %s" % version) not in page or \
                "/usr/share/doc" in page or docs + "/language.md" not in page:
            failures.append("installed manual page: %r, paths %s" % (
                proc.stderr, sorted(set(re.findall(r"/[\w/.]*share/doc[\w/.]*", page)))))

        checks += 1
        with tempfile.TemporaryDirectory(prefix="talvero-dated-") as dated:
            run([cmake, "--install", build, "--prefix", dated],
                env=dict(os.environ, SOURCE_DATE_EPOCH="86400"))
            with gzip.open(os.path.join(dated, "share/man/man1/talvero.1.gz"), "rt") as f:
                heading = re.search(r"^\.TH .*$", f.read(), re.M)
        if not heading or '"1970-01-02"' not in heading.group(0):
            failures.append("SOURCE_DATE_EPOCH=86400 does not date the page: %r" % heading)

        checks += 1
        proc = run([talvero, "--help"], cwd=work)
        if not proc.stdout.endswith(b"\n  %s/language.md\n" % docs.encode()):
            failures.append("installed --help does not name %s: %r" % (docs, proc.stdout))

        checks += 1
        with open(os.path.join(docs, "copyright")) as f:
            terms = f.read()
        if "Copyright: 2026 the talvero authors" not in terms or "License: Expat" not in terms:
            failures.append("the copyright file lacks the licence: %r" % terms)

        os.makedirs(os.path.join(work, "sub"))
        open(os.path.join(work, "sub", "Inner.tvr"), "w").close()
        script = os.path.join(prefix, "share/bash-completion/completions/talvero")
        checks += 1
        status, offered = completion(script, work, ["talvero", "-"])
        wanted = help_options(proc_help_text(talvero))
        if (status, offered) != (0, wanted):
            failures.append("completion of the options: %s, --help names %s" % (offered, wanted))
        for words, wanted in COMPLETIONS:
            checks += 1
            status, offered = completion(script, work, words)
            if (status, offered) != (0, wanted):
                failures.append("completion of %s: status %d, %s, wanted %s" % (
                    words, status, offered, wanted))

        for _, total in (check_vim(os.path.join(prefix, "share/vim/vimfiles"), work,
                                        failures), check_package(cmake, build, failures)):
            checks += total
    _, total = check_uninstall(cmake, build, failures)
    checks += total
    return report(failures, checks - len(failures), checks)


if __name__ == "__main__":
    sys.exit(main())
