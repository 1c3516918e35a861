#!/usr/bin/env python3
"""escape=FORM on real text: the round trip, and peers that write the same.

The machine's translated manual pages (as utf8_files.py picks them: UTF-8
beyond ASCII) are escaped by quillo charset=utf8 in each form, as a stream
and as an @file, and the escaped text is decoded by quillo charset=utf8
(surrogates=join for json): every result must be the page's own bytes, or
its lines joined with CR LF. The pages' lines that hold no escape prefix are
then escaped all in one stream and held, line by line, against what Python
writes for the same characters: json.dumps(line) (lines without '"', '\\' or
a control character, which JSON escapes otherwise), .encode("ascii",
"xmlcharrefreplace") for decimal, and a one-line formatter for html, braced
and unicode.

    escape_files.py --binary build/ci/quillo [--per-language N]
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

from utf8_files import PREFIX, candidates, joined_lines

FORMS = ("json", "braced", "html", "decimal", "unicode")


def formatted(line, form):
    """What Python writes for `line` (a str) in `form`."""
    if form == "json":
        return json.dumps(line)[1:-1]
    if form == "decimal":
        return line.encode("ascii", "xmlcharrefreplace").decode()
    write = {"braced": "\\u{%x}", "html": "&#x%x;",
             "unicode": lambda c: ("U+%04X" if c <= 0xFFFF else "U+{%X}") % c}[form]
    return "".join(ch if ord(ch) < 0x80 else (write(ord(ch)) if callable(write) else write % ord(ch))
                   for ch in line)


def run(binary, args, path):
    done = subprocess.run([binary, "-q"] + args + ["@" + path], stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=120)
    return done.returncode, done.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--per-language", type=int, default=3)
    options = parser.parse_args()
    binary = os.path.abspath(options.binary)
    failures, files, lines = [], 0, []
    with tempfile.TemporaryDirectory(prefix="quillo-escape-") as folder:
        path, escaped, decoded = (os.path.join(folder, name) for name in ("page", "escaped", "decoded"))
        for language, name, data in candidates(options.per_language):
            files += 1
            with open(path, "wb") as f:
                f.write(data)
            for form in FORMS:
                decode = ["charset=utf8", "input=stream"] + (["surrogates=join"] if form == "json" else [])
                for mode, expected in ((["input=stream"], data), ([], joined_lines(data))):
                    code, out = run(binary, ["charset=utf8", "escape=" + form] + mode, path)
                    if code != 0 or max(out, default=0) >= 0x80:
                        failures.append(f"{language}/{name} {form} {mode}: exit code {code}, or not ASCII")
                        continue
                    with open(escaped, "wb") as f:
                        f.write(out)
                    code, back = run(binary, decode, escaped)
                    if code != 0 or back != expected:
                        failures.append(f"{language}/{name} {form} {mode or '@file'}: decoded to {len(back)} bytes "
                                        f"for {len(expected)}")
            lines += [line for line in data.decode().split("\n") if not PREFIX.search(line.encode())]
        # The peers, on every line at once: one stream, split again at its LFs.
        with open(path, "wb") as f:
            f.write("\n".join(lines).encode())
        for form in FORMS:
            code, out = run(binary, ["charset=utf8", "input=stream", "escape=" + form], path)
            compared = 0
            for line, written in zip(lines, out.decode("ascii").split("\n")):
                if form == "json" and re.search(r'["\\\x00-\x1f\x7f]', line):
                    continue
                compared += 1
                if written != formatted(line, form):
                    failures.append(f"{form}: {written[:60]!r} where Python writes {formatted(line, form)[:60]!r}")
                    break
            if code != 0 or compared < 100:
                failures.append(f"{form}: exit code {code}, {compared} lines compared")
    for failure in failures[:20]:
        print("FAIL", failure)
    print(f"{files} manual pages escaped in {len(FORMS)} forms and decoded again, {len(lines)} lines held against "
          "Python: " + ("failed" if failures else "each came back as it was, and wrote what Python writes"))
    if files < 5:
        print("FAIL fewer than 5 manual pages on this machine to read")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
