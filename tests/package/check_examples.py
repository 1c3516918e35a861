#!/usr/bin/env python3
"""Runs the examples of a document and checks that their outputs are true.

    check_examples.py --quillo PROGRAM DOCUMENT...

An example is a line "$ command" followed by the lines that the command
writes (standard output and standard error, as a terminal shows them). In a
Markdown file (*.md) examples sit in fenced code blocks; any other file is the
manual page as plain text (rendered by groff or man, CR LF or LF), where an
example's output runs on while its lines are indented at least as far as the
"$", blank lines included.

The commands of one document run in order, in bash, in one fresh folder
(so an example may use a file that an earlier one wrote), with PROGRAM first
in PATH under the name "quillo". Lines are compared without their line ends
and trailing blanks: hex output ends in a blank that no document can show.
"""
import argparse
import os
import subprocess
import sys
import tempfile


def markdown_examples(lines):
    examples, fenced, current = [], False, None
    for line in lines:
        if line.lstrip().startswith("```"):
            fenced, current = not fenced, None
        elif fenced and line.startswith("$ "):
            current = (line[2:], [])
            examples.append(current)
        elif current is not None:
            current[1].append(line)
    return examples


def text_examples(lines):
    examples, indent = [], None
    for line in lines:
        stripped = line.lstrip(" ")
        if stripped.startswith("$ "):
            indent = len(line) - len(stripped)
            examples.append((stripped[2:], []))
        elif indent is not None and (not stripped or len(line) - len(stripped) >= indent):
            examples[-1][1].append(line[indent:])
        else:
            indent = None
    return examples


def normalise(lines):
    lines = [line.rstrip() for line in lines]
    while lines and not lines[-1]:
        lines.pop()
    return lines


def check(document, program):
    with open(document, "rb") as f:
        text = f.read().decode("utf-8").replace("\r\n", "\n")
    lines = text.split("\n")
    examples = markdown_examples(lines) if document.endswith(".md") else text_examples(lines)
    if not examples:
        print(f"FAIL {document}: no examples found")
        return 1
    failures = 0
    with tempfile.TemporaryDirectory(prefix="quillo-examples.") as folder:
        bin_dir = os.path.join(folder, "bin")
        work = os.path.join(folder, "work")
        os.mkdir(bin_dir)
        os.mkdir(work)
        os.symlink(os.path.abspath(program), os.path.join(bin_dir, "quillo"))
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""), LC_ALL="C")
        for command, expected in examples:
            done = subprocess.run(["bash", "-c", command], cwd=work, env=env, stderr=subprocess.STDOUT,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, timeout=60)
            got = done.stdout.decode("latin-1").replace("\r\n", "\n").split("\n")
            if normalise(got) != normalise(expected):
                failures += 1
                print(f"FAIL {document}: $ {command}")
                print("  documented: " + repr(normalise(expected)))
                print("  written:    " + repr(normalise(got)))
    print(f"{document}: {len(examples)} examples, {failures} wrong")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quillo", required=True)
    parser.add_argument("documents", nargs="+")
    options = parser.parse_args()
    results = [check(document, options.quillo) for document in options.documents]
    return 1 if any(results) else 0


if __name__ == "__main__":
    sys.exit(main())
