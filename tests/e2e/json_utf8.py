#!/usr/bin/env python3
"""Differential check of charset=utf8 against Python's own JSON reader.

Random strings of characters from the whole Unicode range are written as the
bodies of JSON string literals, one a line, three ways: by json.dumps with
ensure_ascii=False (UTF-8 kept, control characters escaped), by json.dumps
(ASCII only, a surrogate pair above U+FFFF), and as Go's encoding/json writes
them (UTF-8 kept, "<", ">", "&", U+2028 and U+2029 escaped). quillo
charset=utf8 surrogates=join input=stream must turn each line into the UTF-8
of what json.loads reads from that literal; -h must give the same bytes as
hex pairs.

The strings hold no "\\u0000" (which quillo does not accept), no lone
surrogate, and nothing that JSON writes as a two-character escape ('"', '\\',
and the control characters of \\b, \\t, \\n, \\f, \\r), which quillo takes as
text; nor "U+" or "&#", which begin escapes of quillo's own that JSON does not
have.

    json_utf8.py --binary build/ci/quillo [--seed N] [--count N]
"""
import argparse
import json
import os
import random
import sys
import tempfile

from json_surrogates import first_difference, run  # the same way of running quillo and of reporting

# Every plane, with the astral ones, the edges of the UTF-8 lengths and the
# characters around the surrogates well represented, and the control
# characters that JSON escapes as \\u00XX.
RANGES = [
    (0x01, 0x1F), (0x20, 0x7F), (0x20, 0x7E), (0x80, 0xFF), (0x100, 0x7FF), (0x7F0, 0x810), (0x800, 0xD7FF),
    (0xD7F0, 0xD7FF), (0xE000, 0xE010), (0xE000, 0xFFFF), (0xFFF0, 0x1000F), (0x10000, 0x10FFFF),
    (0x1F300, 0x1FAFF), (0x10FFF0, 0x10FFFF), (0x2028, 0x2029), (0x3C, 0x3E), (0x26, 0x26),
]
TWO_CHARACTER_ESCAPES = {0x22, 0x5C, 0x08, 0x09, 0x0A, 0x0C, 0x0D}


def random_string(rng):
    chars = []
    for _ in range(rng.randrange(0, 60)):
        low, high = rng.choice(RANGES)
        c = rng.randint(low, high)
        if c in TWO_CHARACTER_ESCAPES:
            continue
        chars.append(chr(c))
    text = "".join(chars)
    return None if "U+" in text or "&#" in text else text


def body(literal):
    assert literal[0] == '"' and literal[-1] == '"'
    return literal[1:-1]


def as_go_writes(s):
    """encoding/json's string: UTF-8 kept, HTML's three characters and the
    two line separators that JavaScript ends lines at escaped."""
    text = json.dumps(s, ensure_ascii=False)
    for c in "<>&\u2028\u2029":
        text = text.replace(c, "\\u%04x" % ord(c))
    return text


WRITERS = [
    ("json.dumps(ensure_ascii=False)", lambda s: json.dumps(s, ensure_ascii=False)),
    ("json.dumps", json.dumps),
    ("Go's encoding/json", as_go_writes),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--seed", type=int, default=33)
    parser.add_argument("--count", type=int, default=2000)
    options = parser.parse_args()
    rng = random.Random(options.seed)
    strings = []
    while len(strings) < options.count:
        s = random_string(rng)
        if s is not None:
            strings.append(s)

    problems = []
    for name, write in WRITERS:
        literals = [write(s) for s in strings]
        assert all(json.loads(literal) == s for literal, s in zip(literals, strings))
        written = "".join(body(literal) + "\n" for literal in literals).encode("utf-8")
        expected = b"".join(json.loads(literal).encode("utf-8") + b"\n" for literal in literals)
        with tempfile.TemporaryDirectory(prefix="quillo-json-") as folder:
            with open(os.path.join(folder, "bodies.txt"), "wb") as f:
                f.write(written)
            args = ["charset=utf8", "surrogates=join", "input=stream", "@bodies.txt"]
            raw = run(os.path.abspath(options.binary), args, folder)
            hexed = run(os.path.abspath(options.binary), ["-h"] + args, folder)
        if raw != expected:
            problems.append(f"{name}: output differs from json.loads; " + first_difference(raw, expected))
        if hexed != expected.hex(" ").upper().encode() + (b" " if expected else b""):
            problems.append(f"{name}: hex output differs from the expected bytes as hex pairs")
        escapes = written.count(b"\\u")
        print(f"{name}: {len(strings)} strings, {len(written)} bytes, {escapes} escapes: "
              + ("differ" if raw != expected else "the same bytes as json.loads"))
    for problem in problems:
        print("FAIL", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
