"""Picks from the shared end-to-end table (tests/e2e/cases.py) the cases the
web page can run, and prints them as JSON for browser_test.mjs:

- "texts": one text argument with options and settings the page has (hex,
  quiet, surrogates=join|each, charset, escape), exit code 0, an output of bytes that is not
  the help text. The page takes such a text as it is typed, so "text" is the
  argument as the program encodes it: blanks and one pair of enclosing
  quotes removed, its bytes as ISO-8859-1 characters (one character a byte,
  which is how the page takes a typed character up to U+00FF), or with
  charset=utf8 as UTF-8, which is how the page then takes every character.
- "files": one @file (plus the same options and input=stream|lines), exit
  code 0. The case's files are written under --files-dir, one folder a case,
  and the expected output beside the folder as caseNN.expected.bin.
- "skipped": every other case with the reason, so that a run shows what it
  left out.

Usage: python3 export_cases.py --files-dir DIR  (prints JSON on stdout)
"""
import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import cases as table  # noqa: E402

HEX = {"/h", "-h", "--hex"}
QUIET = {"/q", "-q", "--quiet"}
# The values of escape= (the page's choice of direction).
FORMS = ("none", "json", "braced", "html", "decimal", "unicode")
# Options the page has no control for (help, verbose, UTF-8 output).
OTHER_OPTIONS = {"?", "/?", "-?", "--help", "/verbose", "-verbose", "--verbose",
                 "/8", "-8", "--utf8", "--utf-8"}


def dequote(data):
    """The text the program encodes for an argument: blanks (bytes up to 0x20)
    trimmed from both ends, then one pair of matching enclosing quotes."""
    start, end = 0, len(data)
    while start < end and data[start] <= 0x20:
        start += 1
    while end > start and data[end - 1] <= 0x20:
        end -= 1
    data = data[start:end]
    if len(data) >= 2 and data[0] in b"\"'" and data[-1] == data[0]:
        data = data[1:-1]
    return data


def classify(case):
    """(kind, details) for a case the page can run, or (None, reason)."""
    if "linux" not in case.platforms:
        return None, "not a Linux case"
    if (case.run and case.run is not table.run_in_utf8_locale) or case.setup or case.teardown or case.preexec:
        return None, "needs its own way of running"
    if case.code != 0:
        return None, "exit code %d" % case.code
    if not isinstance(case.out, bytes):
        return None, "output is not a fixed byte string"
    if case.err:
        return None, "writes to standard error"
    if table.BANNER in case.out:
        return None, "output is the help text"
    hex_output = False
    join = False
    utf8 = False
    escape = "none"
    lines = "file"
    inputs = []
    for argument in case.args:
        if isinstance(argument, bytes):
            try:
                argument = argument.decode("utf-8")
            except UnicodeDecodeError:
                return None, "an argument that is not UTF-8"
        if "=" in argument:
            name, value = argument.split("=", 1)
            name, value = name.lower(), value.lower()
            if name == "surrogates" and value in ("join", "each"):
                join = value == "join"
            elif name == "input" and value in ("stream", "lines"):
                lines = "as-is" if value == "stream" else "file"
            elif name == "charset" and value in ("utf8", "utf-8", "latin1", "iso-8859-1"):
                utf8 = value in ("utf8", "utf-8")
            elif name == "escape" and value in FORMS:
                escape = value
            else:
                return None, "setting %r has no control on the page" % argument
        elif argument.lower() in HEX:
            hex_output = True
        elif argument.lower() in QUIET:
            pass
        elif argument.lower() in OTHER_OPTIONS:
            return None, "option %r has no control on the page" % argument
        else:
            inputs.append(argument)
    if len(inputs) != 1:
        return None, "%d inputs" % len(inputs)
    source = inputs[0]
    options = {"hex": hex_output, "join": join, "utf8": utf8, "escape": escape}
    if source.startswith("@"):
        name = os.path.normpath(source[1:])
        if lines == "as-is" and source == "@-":
            return None, "reads standard input"
        if name not in case.files or len(case.files) != 1:
            return None, "its file is not the one fixture"
        return "file", dict(options, lines=lines, file=name)
    data = dequote(source.encode("utf-8"))
    if b"\0" in data or not data:
        return None, "text the page cannot hold"
    # Typed with charset=utf8, a character is its UTF-8 bytes; otherwise a
    # character up to U+00FF is one byte.
    return "text", dict(options, lines="as-is", text=data.decode("utf-8" if utf8 else "latin-1"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--files-dir", required=True)
    folder = parser.parse_args().files_dir
    exported = {"texts": [], "files": [], "skipped": []}
    for index, case in enumerate(table.CASES):
        kind, details = classify(case)
        if kind is None:
            exported["skipped"].append({"name": case.name, "reason": details})
            continue
        args = [a.decode("utf-8") if isinstance(a, bytes) else a for a in case.args]
        entry = dict(details, name=case.name, args=args)
        if kind == "text":
            # The table's bytes as quillo -h prints them (a hex case's are already).
            hexed = case.out if details["hex"] else table.hexed(case.out)
            entry["expected_hex"] = hexed.decode("ascii")
            exported["texts"].append(entry)
        else:
            where = os.path.join(folder, "case%02d" % index)
            os.makedirs(where, exist_ok=True)
            for name, content in case.files.items():
                with open(os.path.join(where, name), "wb") as f:
                    f.write(content)
            expected = os.path.join(folder, "case%02d.expected.bin" % index)
            with open(expected, "wb") as f:
                f.write(case.out)
            entry["expected_file"] = expected
            entry["folder"] = where
            exported["files"].append(entry)
    json.dump(exported, sys.stdout, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
