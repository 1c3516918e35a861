#!/usr/bin/env python3
"""Whole-process cost of surrogates=join, on JSON as programs write it.

The corpus (`json-astral`, 8 MiB, LF lines, fixed seed) is one JSON object a
line, written by json.dumps with its default ASCII-only output: chat-like
messages of words, emoji, and other characters above U+FFFF (CJK extension B,
mathematical letters, musical symbols) as surrogate pairs, and accented
letters, CJK and Cyrillic as single escapes.

Steps:
1. quillo surrogates=join on the corpus must give exactly the UTF-8 of the
   same JSON as json.dumps(ensure_ascii=False) writes it, lines ended with
   CR LF; otherwise the script stops.
2. Interleaved rounds: each round is one hyperfine call (no shell) that runs
   quillo with and without the setting, raw and -h, and cat, in an order that
   turns from round to round. Ratios are medians of the per-round ratios of
   the medians, with the lowest and highest round.
3. With --baseline BINARY, the same rounds also time that binary (without the
   setting) on the corpus and on the corpora of corpora.py, next to the one
   measured: does the default path cost more than before?

    bench/surrogates.py [--quillo build/bench-release/quillo] [--baseline OLD] [--rounds 10] [--runs 5]
"""
import argparse
import json
import os
import random
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpora  # noqa: E402

MIB = 1024 * 1024
WORDS = corpora.WORDS
ASTRAL = [(0x1F300, 0x1F5FF), (0x1F600, 0x1F64F), (0x1F900, 0x1F9FF), (0x20000, 0x2A6DF), (0x1D400, 0x1D7FF),
          (0x1D100, 0x1D1E8)]
BMP = [(0xC0, 0xFF), (0x4E00, 0x9FFF), (0x410, 0x44F)]


def message(rng):
    parts = []
    for _ in range(rng.randint(4, 18)):
        roll = rng.random()
        if roll < 0.45:
            parts.append(rng.choice(WORDS))
        elif roll < 0.8:
            low, high = rng.choice(ASTRAL)
            parts.append("".join(chr(rng.randint(low, high)) for _ in range(rng.randint(1, 3))))
        else:
            low, high = rng.choice(BMP)
            parts.append("".join(chr(rng.randint(low, high)) for _ in range(rng.randint(1, 4))))
    return " ".join(parts)


def json_astral(size):
    """About `size` bytes of JSON lines, cut at a line end."""
    rng = random.Random(0x4A534F4E)
    lines, total, number = [], 0, 0
    while total < size:
        number += 1
        record = {"id": number, "from": rng.choice(WORDS).capitalize(), "text": message(rng)}
        lines.append(record)
        total += len(json.dumps(record)) + 1
    while total > size:
        total -= len(json.dumps(lines.pop())) + 1
    return lines


def run_rounds(commands, rounds, runs, warmup, folder):
    """Median seconds of every command in every round: {name: [round medians]}."""
    names = list(commands)
    medians = {name: [] for name in names}
    for r in range(rounds):
        order = names[r % len(names):] + names[:r % len(names)]
        export = os.path.join(folder, f"round{r}.json")
        args = ["hyperfine", "-N", "--style", "none", "--runs", str(runs), "--warmup", str(warmup),
                "--export-json", export]
        for name in order:
            args += ["-n", name, commands[name]]
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
        with open(export) as f:
            for result in json.load(f)["results"]:
                medians[result["command"]].append(result["median"])
    return medians


def ratio(medians, a, b):
    per_round = [x / y for x, y in zip(medians[a], medians[b])]
    return statistics.median(per_round), min(per_round), max(per_round)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quillo", default="build/bench-release/quillo")
    parser.add_argument("--baseline", help="an earlier quillo, timed without the setting beside --quillo")
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--warmup", type=int, default=2)
    parser.add_argument("--size", type=int, default=8 * MIB)
    options = parser.parse_args()
    quillo = os.path.abspath(options.quillo)

    with tempfile.TemporaryDirectory(prefix="quillo-surrogates-") as folder:
        records = json_astral(options.size)
        corpus = os.path.join(folder, "json-astral.txt")
        with open(corpus, "wb") as f:
            f.write("".join(json.dumps(r) + "\n" for r in records).encode("ascii"))
        expected = b"".join(json.dumps(r, ensure_ascii=False).encode("utf-8") + b"\r\n" for r in records)
        got = subprocess.run([quillo, "surrogates=join", "@" + corpus], capture_output=True, check=True).stdout
        if got != expected:
            sys.exit("quillo surrogates=join differs from json.dumps(ensure_ascii=False)")
        size = os.path.getsize(corpus)
        print(f"json-astral: {size} bytes, LF lines, checked against Python's JSON writer")

        commands = {
            "each": f"{quillo} @{corpus}",
            "join": f"{quillo} surrogates=join @{corpus}",
            "each -h": f"{quillo} -h @{corpus}",
            "join -h": f"{quillo} -h surrogates=join @{corpus}",
            "cat": f"cat {corpus}",
        }
        others = []
        if options.baseline:
            baseline = os.path.abspath(options.baseline)
            commands["baseline each"] = f"{baseline} @{corpus}"
            corpora_folder = os.path.join(folder, "corpora")
            os.makedirs(corpora_folder)
            for name in corpora.CORPORA:
                path = os.path.join(corpora_folder, name + ".txt")
                with open(path, "wb") as f:
                    f.write(corpora.make_corpus(name, options.size))
                commands[f"{name}: new"] = f"{quillo} @{path}"
                commands[f"{name}: baseline"] = f"{baseline} @{path}"
                others.append(name)
        # hyperfine writes to /dev/null by default (--output=null).
        medians = run_rounds(commands, options.rounds, options.runs, options.warmup, folder)

    print(f"{options.rounds} interleaved rounds of {options.runs} runs; medians of per-round ratios (low-high)")
    print(f"{'':28} {'median ms':>10}")
    for name, values in medians.items():
        print(f"{name:28} {1000 * statistics.median(values):10.2f}")
    print()
    for a, b, what in [("join", "each", "raw: join / each"), ("join -h", "each -h", "-h:  join / each"),
                       ("each", "cat", "raw each / cat"), ("join", "cat", "raw join / cat"),
                       ("each -h", "cat", "-h each / cat"), ("join -h", "cat", "-h join / cat")]:
        m, lo, hi = ratio(medians, a, b)
        print(f"{what:28} {m:6.3f}  ({lo:.3f}-{hi:.3f})")
    if options.baseline:
        m, lo, hi = ratio(medians, "each", "baseline each")
        print(f"{'json-astral: new / baseline':28} {m:6.3f}  ({lo:.3f}-{hi:.3f})")
        for name in others:
            m, lo, hi = ratio(medians, f"{name}: new", f"{name}: baseline")
            print(f"{name + ': new / baseline':28} {m:6.3f}  ({lo:.3f}-{hi:.3f})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
