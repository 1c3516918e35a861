#!/usr/bin/env python3
"""Real UTF-8 files through charset=utf8 come out as they went in.

The machine's translated manual pages (/usr/share/man/LANG/) that are
well-formed UTF-8 beyond ASCII and hold no escape prefix ("\\u", "\\x", "U+",
"&#") are encoded by quillo charset=utf8, as a stream (input=stream: the
bytes exactly) and as an @file (its lines joined with CR LF), a few files of
each language. Every output must be the file's own bytes, or its lines
joined with CR LF.

    utf8_files.py --binary build/ci/quillo [--per-language N]
"""
import argparse
import glob
import gzip
import os
import re
import subprocess
import sys
import tempfile

PREFIX = re.compile(rb"\\u|\\x|U\+|&#")
LIMIT = 8 << 20  # what @file takes whole


def candidates(per_language):
    """(language, name, bytes) for up to `per_language` pages of each language."""
    taken = {}
    for path in sorted(glob.glob("/usr/share/man/*/man*/*.gz")):
        language = path.split(os.sep)[4]
        if language.startswith("man") or taken.get(language, 0) >= per_language:
            continue
        try:
            data = gzip.open(path).read()
            data.decode("utf-8")
        except (OSError, UnicodeDecodeError):
            continue
        if max(data, default=0) < 0x80 or PREFIX.search(data) or b"\0" in data or len(data) > LIMIT:
            continue
        taken[language] = taken.get(language, 0) + 1
        yield language, os.path.basename(path)[:-3], data


def joined_lines(data):
    """The text an @file loads: every line (ended by CR LF, CR or LF) followed by CR LF."""
    lines = re.split(rb"\r\n|\r|\n", data)
    if lines and lines[-1] == b"":
        lines.pop()
    return b"".join(line + b"\r\n" for line in lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--per-language", type=int, default=4)
    options = parser.parse_args()
    binary = os.path.abspath(options.binary)
    languages, files, size, failures = set(), 0, 0, []
    with tempfile.TemporaryDirectory(prefix="quillo-utf8-") as folder:
        for language, name, data in candidates(options.per_language):
            path = os.path.join(folder, f"{language}-{name}")
            with open(path, "wb") as f:
                f.write(data)
            for args, expected in ((["input=stream"], data), ([], joined_lines(data))):
                done = subprocess.run([binary, "-q", "charset=utf8"] + args + ["@" + path],
                                      stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
                if done.returncode != 0 or done.stdout != expected:
                    failures.append(f"{language}/{name} {' '.join(args) or '@file'}: exit code {done.returncode}, "
                                    f"{len(done.stdout)} bytes out for {len(expected)} expected")
            languages.add(language)
            files += 1
            size += len(data)
    for failure in failures:
        print("FAIL", failure)
    print(f"{files} manual pages in {len(languages)} languages ({', '.join(sorted(languages))}), {size} bytes: "
          + ("changed" if failures else "each came out as it went in"))
    if len(languages) < 5:
        print("FAIL fewer than 5 languages of manual pages on this machine to read")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
