#!/usr/bin/env python3
"""Differential check of surrogates=join against Python's own JSON writer.

Random strings of characters from the whole Unicode range are written with
json.dumps, whose default ASCII-only output escapes every character above
U+FFFF as a surrogate pair. quillo surrogates=join must turn that file into
exactly the UTF-8 of the same JSON as json.dumps(s, ensure_ascii=False)
writes it, each line ended with CR LF as every loaded text is; and -h must
give the same bytes as hex pairs.

    json_surrogates.py --binary build/ci/quillo [--seed N] [--count N]
"""
import argparse
import json
import os
import random
import subprocess
import sys
import tempfile

# Where the characters come from: every plane, with the astral ones (emoji,
# historic scripts, musical and mathematical symbols) and the characters
# around the surrogates well represented.
RANGES = [
    (0x20, 0x7E), (0xA0, 0xFF), (0x100, 0x7FF), (0x800, 0xD7FF), (0xE000, 0xFFFF),
    (0x10000, 0x10FFFF), (0x1F300, 0x1FAFF), (0x1D100, 0x1D1FF), (0xD7F0, 0xD7FF), (0xE000, 0xE010),
]


def random_string(rng):
    chars = []
    for _ in range(rng.randrange(0, 60)):
        low, high = rng.choice(RANGES)
        c = rng.randint(low, high)
        if c in (0x22, 0x5C):  # '"' and '\\' are escaped by JSON itself
            continue
        chars.append(chr(c))
    text = "".join(chars)
    # "U+" and "&#" begin escapes of quillo's own that JSON does not have.
    return None if "U+" in text or "&#" in text else text


def run(binary, args, folder):
    done = subprocess.run([binary] + args, cwd=folder, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    if done.returncode != 0 or done.stderr:
        sys.exit(f"quillo {' '.join(args)}: exit code {done.returncode}, stderr {done.stderr!r}")
    return done.stdout


def first_difference(a, b):
    at = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
    return f"first difference at byte {at}: got {a[max(0, at - 20):at + 20]!r}, expected {b[max(0, at - 20):at + 20]!r}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--seed", type=int, default=16)
    parser.add_argument("--count", type=int, default=3000)
    options = parser.parse_args()
    rng = random.Random(options.seed)
    strings = []
    while len(strings) < options.count:
        s = random_string(rng)
        if s is not None:
            strings.append(s)

    escaped = "".join(json.dumps(s) + "\n" for s in strings).encode("ascii")
    expected = b"".join(json.dumps(s, ensure_ascii=False).encode("utf-8") + b"\r\n" for s in strings)
    pairs = escaped.count(b"\\ud")
    with tempfile.TemporaryDirectory(prefix="quillo-json-") as folder:
        with open(os.path.join(folder, "strings.json"), "wb") as f:
            f.write(escaped)
        raw = run(os.path.abspath(options.binary), ["surrogates=join", "@strings.json"], folder)
        hexed = run(os.path.abspath(options.binary), ["-h", "surrogates=join", "@strings.json"], folder)
    problems = []
    if raw != expected:
        problems.append("raw output differs from json.dumps(ensure_ascii=False); " + first_difference(raw, expected))
    if hexed != expected.hex(" ").upper().encode() + (b" " if expected else b""):
        problems.append("hex output differs from the expected bytes as hex pairs")
    if raw.decode("utf-8", errors="replace") != raw.decode("utf-8", errors="ignore"):
        problems.append("raw output is not valid UTF-8")
    for problem in problems:
        print("FAIL", problem)
    print(f"{len(strings)} JSON strings, {len(escaped)} bytes with {pairs} escapes of surrogates: "
          + ("differ" if problems else "same bytes as Python's JSON writer"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
