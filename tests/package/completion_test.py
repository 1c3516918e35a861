#!/usr/bin/env python3
"""Drives quillo's shell completions the way a user meets them: bash and zsh
run interactive in a pseudo-terminal, where each case is typed after
"quillo " and completed with a Tab; fish answers `complete -C`, its own
completion of a command line. Each case compares what the shell offers with
the candidates expected, in that shell's own form.

    completion_test.py [--bash FILE] [--zsh FILE|installed] [--fish FILE|installed]

FILE is the completion script to load. "installed" loads nothing: the shell
must find quillo's completion where the package put it, as it does for a user
(zsh in $fpath, fish in its vendor completion folders).
"""
import argparse
import fcntl
import os
import pty
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

TIMEOUT = 20  # seconds for one shell to answer one case

# The forms that quillo accepts and the settings it knows.
ALL_FORMS = ["-h", "/h", "--hex", "-q", "/q", "--quiet", "-?", "/?", "?", "--help",
             "-8", "/8", "--utf8", "--utf-8", "-verbose", "/verbose", "--verbose"]
SURROGATES = ["surrogates=join", "surrogates=each"]
INPUT = ["input=stream", "input=lines"]
CHARSET = ["charset=utf8", "charset=latin1"]
ESCAPE = ["escape=json", "escape=braced", "escape=html", "escape=decimal", "escape=unicode", "escape=none"]
SETTINGS = SURROGATES + INPUT + CHARSET + ESCAPE


def bash_quoted(form):
    return form.replace("?", "\\?")


# bash: the words that the completion function hands bash, each as it goes on
# the command line (quoted as bash needs it).
BASH_CASES = [
    ("", [bash_quoted(f) for f in ALL_FORMS] + SETTINGS),
    ("-", ["-h", "--hex", "-q", "--quiet", "-\\?", "--help", "-8", "--utf8", "--utf-8", "-verbose",
           "--verbose"]),
    ("--", ["--hex", "--quiet", "--help", "--utf8", "--utf-8", "--verbose"]),
    ("--u", ["--utf8", "--utf-8"]),
    ("--utf-", ["--utf-8"]),
    ("/", ["/h", "/q", "/\\?", "/8", "/verbose"]),
    ("-v", ["-verbose"]),
    ("?", ["\\?"]),
    ("-\\?", ["-\\?"]),
    ("--hex", ["--hex"]),
    # Nothing that the program does not accept: no such option, no text.
    ("-x", []),
    ("--utf16", []),
    ("abc", []),
    ("-h 'A\\u263A'", []),
    # Settings.
    ("s", SURROGATES),
    ("su", SURROGATES),
    ("surrogates=", SURROGATES),
    ("surrogates=j", ["surrogates=join"]),
    ("surrogates=each", ["surrogates=each"]),
    ("surrogates=x", []),
    ("i", INPUT),
    ("input=", INPUT),
    ("input=s", ["input=stream"]),
    ("c", CHARSET),
    ("charset=u", ["charset=utf8"]),
    ("e", ESCAPE),
    ("escape=h", ["escape=html"]),
    ("input=lines", ["input=lines"]),
    ("input=x", []),
    # File names after "@", from the current folder; a folder gets a slash;
    # "@-" (standard input) besides them, wherever input=stream stands.
    ("@", ["@-", "@my\\ file.txt", "@notes.txt", "@sub/"]),
    ("@-", ["@-"]),
    ("@- input=s", ["input=stream"]),
    ("input=stream @-", ["@-"]),
    ("@no", ["@notes.txt"]),
    ("-h @no", ["@notes.txt"]),
    ("@sub", ["@sub/"]),
    ("@sub/", ["@sub/inner.txt"]),
    ("@my\\ f", ["@my\\ file.txt"]),
    ("@zz", []),
    ("no", []),
    ("@/dev/std", ["@/dev/stderr", "@/dev/stdin", "@/dev/stdout"]),
]

# zsh: the command line after the Tab, and the candidates it lists (as zsh
# shows them: a file by its name, a folder with a slash, no descriptions).
# A single candidate is put on the line at once, a common beginning of several
# is put there and they are listed.
ZSH_CASES = [
    ("", "", ALL_FORMS + SETTINGS),
    ("-", "-", ["-h", "--hex", "-q", "--quiet", "-?", "--help", "-8", "--utf8", "--utf-8", "-verbose",
                "--verbose"]),
    ("--u", "--utf", ["--utf8", "--utf-8"]),
    ("/", "/", ["/h", "/q", "/?", "/8", "/verbose"]),
    ("-v", "-verbose ", []),
    ("?", "\\? ", []),
    ("-?", "-\\? ", []),
    ("-x", "-x", []),
    ("--utf16", "--utf16", []),
    ("abc", "abc", []),
    ("-h 'A\\u263A'", "-h 'A\\u263A'", []),
    ("s", "surrogates=", SURROGATES),
    ("surrogates=", "surrogates=", SURROGATES),
    ("surrogates=j", "surrogates=join ", []),
    ("surrogates=x", "surrogates=x", []),
    ("i", "input=", INPUT),
    ("c", "charset=", CHARSET),
    ("e", "escape=", ESCAPE),
    ("input=s", "input=stream ", []),
    ("input=x", "input=x", []),
    ("@", "@", ["-", "my\\ file.txt", "notes.txt", "sub/"]),
    ("@-", "@- ", []),
    ("input=stream @-", "input=stream @- ", []),
    ("@no", "@notes.txt ", []),
    ("-h @no", "-h @notes.txt ", []),
    ("@sub/", "@sub/inner.txt ", []),
    ("@my\\ f", "@my\\ file.txt ", []),
    ("@zz", "@zz", []),
    ("no", "no", []),
    ("@/dev/std", "@/dev/std", ["stderr", "stdin", "stdout"]),
]

# fish: the candidates of `complete -C`, as the command receives them (fish
# quotes them on the command line itself). Options match in any case, as
# quillo matches them.
FISH_CASES = [
    ("", ALL_FORMS + SETTINGS),
    ("-", ["-h", "--hex", "-q", "--quiet", "-?", "--help", "-8", "--utf8", "--utf-8", "-verbose",
           "--verbose"]),
    ("--u", ["--utf8", "--utf-8"]),
    ("/", ["/h", "/q", "/?", "/8", "/verbose"]),
    ("-v", ["-verbose"]),
    ("?", ["?"]),
    ("\\?", ["?"]),
    ("-\\?", ["-?"]),
    ("'/?'", ["/?"]),
    ("--HE", ["--hex", "--help"]),
    ("-x", []),
    ("--utf16", []),
    ("abc", []),
    ("-h 'A\\u263A'", []),
    ("s", SURROGATES),
    ("surrogates=", SURROGATES),
    ("surrogates=j", ["surrogates=join"]),
    ("surrogates=x", []),
    ("i", INPUT),
    ("INPUT=S", ["input=stream"]),
    ("charset=", CHARSET),
    ("ESCAPE=D", ["escape=decimal"]),
    ("input=x", []),
    ("@", ["@-", "@my file.txt", "@notes.txt", "@sub/"]),
    ("@-", ["@-"]),
    ("input=stream @-", ["@-"]),
    ("@no", ["@notes.txt"]),
    ("-h @no", ["@notes.txt"]),
    ("@sub", ["@sub/"]),
    ("@sub/", ["@sub/inner.txt"]),
    ("@my\\ f", ["@my file.txt"]),
    ("@zz", []),
    ("no", []),
    ("@/dev/std", ["@/dev/stderr", "@/dev/stdin", "@/dev/stdout"]),
]

# One candidate with its description, where the shell shows descriptions.
DESCRIBED = ("--he", {"--hex": "write every output byte as two hex digits and a blank",
                      "--help": "the banner and help text, then exit"})


class Terminal:
    """An interactive shell on a pseudo-terminal of its own."""

    def __init__(self, argv, folder, env):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(folder)
            os.execvpe(argv[0], argv, env)
        # Tall and wide: zsh asks before it lists more than a screenful.
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 200, 250, 0, 0))
        self.output = b""

    def type(self, text):
        os.write(self.fd, text.encode())

    def read_until(self, pattern):
        """What the shell wrote until `pattern` (bytes, a regular expression)
        matched, from the end of the last match on."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            found = re.search(pattern, self.output, re.S)
            if found:
                taken, self.output = self.output[:found.end()], self.output[found.end():]
                return taken, found
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError(f"no {pattern!r} from the shell; it wrote {self.output[-600:]!r}")
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    self.output += os.read(self.fd, 65536)
                except OSError:
                    raise TimeoutError(f"the shell ended; it wrote {self.output[-600:]!r}")

    def close(self):
        try:
            os.kill(self.pid, 9)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def shell_environment(folder):
    return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": folder, "TERM": "xterm",
            "LC_ALL": "C.UTF-8", "INPUTRC": "/dev/null"}


def check(shell, typed, got, expected):
    if sorted(got) == sorted(expected):
        return 0
    print(f"FAIL {shell}, completing {typed!r}:\n  expected: {sorted(expected)}\n  got:      {sorted(got)}")
    return 1


def test_bash(script, folder):
    """Each case is typed into an interactive bash and completed with a Tab.
    The completion function is the script's own, called by bash with the
    words as bash split them; a wrapper around it writes down the word bash
    replaces and what the function handed back, which stands for that word."""
    log = os.path.join(folder, ".bash-log")
    bash = Terminal(["bash", "--norc", "--noprofile", "-i"], folder, shell_environment(folder))
    failures = 0
    try:
        bash.type(f"PS1='$ '; source '{script}'; complete -p quillo; echo REA''DY\n")
        registered, _ = bash.read_until(rb"\r?\nREADY\r?\n")
        if b"complete -F _quillo quillo" not in registered:
            print(f"FAIL bash: complete -p quillo gives {registered!r}")
            failures += 1
        bash.type("__quillo_logged() { _quillo \"$@\"; local status=$?; "
                  f"printf '%s\\0' \"${{COMP_WORDS[COMP_CWORD]}}\" \"${{COMPREPLY[@]}}\" >'{log}.part'; "
                  f"mv '{log}.part' '{log}'; return $status; }}; complete -F __quillo_logged quillo\n")
        for typed, expected in BASH_CASES:
            if os.path.exists(log):
                os.remove(log)
            bash.type(f"quillo {typed}\t")
            deadline = time.monotonic() + TIMEOUT
            while not os.path.exists(log):
                if time.monotonic() > deadline:
                    raise TimeoutError(f"bash did not complete {typed!r}: {bash.output[-600:]!r}")
                time.sleep(0.01)
            with open(log, "rb") as f:
                fields = f.read().decode().split("\0")[:-1]
            bash.type("\x15")  # the line is wiped for the next case
            # bash puts each candidate in place of its own last piece of the
            # word (it splits words at "@", "=", ":" ...): the word as typed,
            # without that piece, comes in front again.
            word = re.split(r"(?<!\\) ", typed)[-1]
            piece, replies = fields[0], fields[1:]
            front = word[:len(word) - len(piece)] if word.endswith(piece) else "?"
            failures += check("bash", typed, [front + reply for reply in replies], expected)
    finally:
        bash.close()
    return failures


def zsh_listing(output):
    """The candidates that zsh listed, with their descriptions: each is
    marked by the list colours that the test sets (<code>text|)."""
    listed = {}
    for code, text in re.findall(r"<([A-Z]{2})>([^|\x1b]*)\|", output):
        name, _, description = text.partition(" -- ")
        listed[name.rstrip() + ("/" if code == "DI" else "")] = description.strip()
    return listed


def test_zsh(script, folder):
    """Each case is typed into an interactive zsh with its completion system
    (compinit) and completed with a Tab; a key bound to a widget of the test
    then shows the command line. Listed candidates are picked out of the
    terminal by the marks that list colours put around them."""
    zsh = Terminal(["zsh", "-f", "-i"], folder, shell_environment(folder))
    setup = []
    if script != "installed":
        functions = os.path.join(folder, ".zsh-functions")
        os.mkdir(functions)
        shutil.copyfile(script, os.path.join(functions, "_quillo"))
        setup.append(f"fpath=('{functions}' $fpath)")
    colours = " ".join(f"'{kind}={kind.upper()}'" for kind in
                       ["no", "fi", "di", "ln", "pi", "so", "bd", "cd", "or", "mi", "su", "sg", "tw", "ow", "st",
                        "ex"])
    setup += [
        "PS1='%% '",
        "autoload -Uz compinit && compinit -u -D",
        "zmodload zsh/complist",
        # A list at the first Tab, one candidate a line, and never a question.
        "unsetopt list_ambiguous; LISTMAX=1000",
        "zstyle ':completion:*' list-grouped false",
        f"zstyle ':completion:*:default' list-colors 'lc=<' 'rc=>' 'ec=|' {colours}",
        "__show() { print -rn -- $'\\n<<BUFFER '\"$BUFFER\"$' END>>\\n' }; zle -N __show; bindkey '^X^E' __show",
        "print -r -- \"QUILLO=$_comps[quillo]\"; echo REA''DY",
    ]
    failures = 0
    try:
        zsh.type("; ".join(setup) + "\n")
        registered, _ = zsh.read_until(rb"\r?\nREADY\r?\n")
        if b"QUILLO=_quillo" not in registered:
            print(f"FAIL zsh: compinit did not take _quillo for quillo: {registered[-400:]!r}")
            return failures + 1
        for typed, line, expected in ZSH_CASES + [(DESCRIBED[0], None, DESCRIBED[1])]:
            zsh.type(f"quillo {typed}\t\x18\x05")
            output, found = zsh.read_until(rb"<<BUFFER (.*?) END>>")
            zsh.type("\x15")
            after = found.group(1).decode()
            listed = zsh_listing(output.decode(errors="replace"))
            if line is None:  # the descriptions
                if listed != expected:
                    print(f"FAIL zsh, descriptions for {typed!r}: {listed}, expected {expected}")
                    failures += 1
                continue
            if after != "quillo " + line:
                print(f"FAIL zsh, completing {typed!r}: the line became {after!r}, expected {'quillo ' + line!r}")
                failures += 1
            failures += check("zsh", typed, list(listed), expected)
    finally:
        zsh.close()
    return failures


def test_fish(script, folder):
    """`complete -C` for each case, in one fish."""
    # The installed script is found as fish finds it for a user: its
    # configuration read (from the test's own home), which sets the folders
    # it loads completions from.
    fish = ["fish"] if script == "installed" else ["fish", "--no-config"]
    load = "" if script == "installed" else f"source '{script}'; "
    program = (load + "for line in $argv; echo '<<case>>'; complete -C \"quillo $line\"; end; "
               "echo '<<case>>'; complete -C \"quillo " + DESCRIBED[0] + "\"")
    done = subprocess.run(fish + ["-c", program, "--"] + [typed for typed, _ in FISH_CASES],
                          cwd=folder, env=shell_environment(folder), stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=TIMEOUT * 3)
    if done.returncode != 0 or done.stderr:
        print(f"FAIL fish: exit code {done.returncode}, standard error {done.stderr.decode()!r}")
        return 1
    answers = done.stdout.decode().split("<<case>>\n")[1:]
    if len(answers) != len(FISH_CASES) + 1:
        print(f"FAIL fish: {len(answers)} answers to {len(FISH_CASES) + 1} cases")
        return 1
    failures = 0
    for (typed, expected), answer in zip(FISH_CASES, answers):
        got = [line.split("\t")[0] for line in answer.splitlines()]
        failures += check("fish", typed, got, expected)
    described = dict(line.split("\t", 1) for line in answers[-1].splitlines())
    if described != DESCRIBED[1]:
        print(f"FAIL fish, descriptions for {DESCRIBED[0]!r}: {described}, expected {DESCRIBED[1]}")
        failures += 1
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bash", help="the bash completion script")
    parser.add_argument("--zsh", help='the zsh completion function, or "installed"')
    parser.add_argument("--fish", help='the fish completion script, or "installed"')
    options = parser.parse_args()
    shells = [(name, test, path) for name, test, path in
              [("bash", test_bash, options.bash), ("zsh", test_zsh, options.zsh), ("fish", test_fish, options.fish)]
              if path]
    if not shells:
        parser.error("name at least one shell")
    failed = 0
    for name, test, path in shells:
        if path != "installed":
            path = os.path.abspath(path)
        folder = tempfile.mkdtemp(prefix="quillo-completion-")
        try:
            # The files that "@" completes.
            os.mkdir(os.path.join(folder, "sub"))
            for name_ in ["notes.txt", "my file.txt", "sub/inner.txt"]:
                open(os.path.join(folder, name_), "w").close()
            failures = test(path, folder)
        except (TimeoutError, OSError) as problem:
            print(f"FAIL {name}: {problem}")
            failures = 1
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        print(f"completion, {name} ({path}): " + (f"{failures} failed" if failures else "ok"))
        failed += failures
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
