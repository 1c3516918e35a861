#!/usr/bin/env python3
"""quillo on the slowest kinds of 8 MiB input, whole process, beside cat.

Each input is one line with no line end, made to cost the scan the most:
bytes from 0x80 (each written as two bytes, or as two hex pairs with -h),
one opener repeated with no closer anywhere, and one opener repeated with a
single closer at the very end (every opener then may wait for it). Each
round is one hyperfine call (no shell) running quillo raw, quillo -h and cat
on the input, in an order that turns from round to round; times are medians
over the rounds, ratios the median of the per-round ratios with the lowest
and highest round. Peak resident memory comes from /usr/bin/time -v. Before
timing, quillo's output is checked: on the same input made 1 MiB long
against bench/reference.py (which takes seconds a MiB), and on the 8 MiB
input -h against the hex pairs of the raw output. Prints a markdown table,
then one of the inputs with a closer at the end made 1, 2, 4 and 8 MiB long,
timed the same way, to show the time growing with the size alone.

    bench/bounds.py --quillo build/bench-release/quillo [--rounds 10] [--runs 5]
"""
import argparse
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference  # noqa: E402
from versus import SIZE, output_of, peak_kib, ratio, rounds  # noqa: E402

# (what it is, the unit repeated, what ends the input)
INPUTS = [
    ("bytes 0x80-0xFF", bytes(range(0x80, 0x100)), b""),
    (r"`\u{` repeated", b"\\u{", b""),
    (r"`\x[` repeated", b"\\x[", b""),
    ("`U+{` repeated", b"U+{", b""),
    ("`&#` repeated", b"&#", b""),
    ("`&#x` repeated", b"&#x", b""),
    ("`&#1` repeated", b"&#1", b""),
    (r"`\u{1` repeated, one `}` at the end", b"\\u{1", b"}"),
    ("`&#1` repeated, one `;` at the end", b"&#1", b";"),
]


def make_input(unit, tail, size=SIZE):
    return unit * ((size - len(tail)) // len(unit)) + tail


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quillo", required=True)
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        print("| input (8 MiB, one line) | raw | `-h` | raw / cat | `-h` / cat | cat | peak KiB raw | peak KiB `-h` |")
        print("|---|---|---|---|---|---|---|---|")
        for name, unit, tail in INPUTS:
            path = os.path.join(work, "input.txt")
            sample = make_input(unit, tail, 1 << 20)
            with open(path, "wb") as f:
                f.write(sample)
            for flags in ([], ["-h"]):
                if output_of(args.quillo, flags, path) != reference.expected_output(sample, bool(flags)):
                    sys.exit(f"{name}: quillo {' '.join(flags) or 'raw'} does not write what the reference writes")
            with open(path, "wb") as f:
                f.write(make_input(unit, tail))
            raw = output_of(args.quillo, [], path)
            if output_of(args.quillo, ["-h"], path) != reference.hex_pairs(raw):
                sys.exit(f"{name}: quillo -h does not write the hex pairs of its raw output")
            per_round = rounds([("raw", f"{args.quillo} @{path}"), ("hex", f"{args.quillo} -h @{path}"),
                                ("cat", f"cat {path}")], args, work)
            ms = {k: statistics.median(r[k] for r in per_round) * 1000 for k in ("raw", "hex", "cat")}
            print(f"| {name} | {ms['raw']:.2f} ms | {ms['hex']:.2f} ms | {ratio(per_round, 'raw', 'cat')} | "
                  f"{ratio(per_round, 'hex', 'cat')} | {ms['cat']:.2f} ms | {peak_kib(args.quillo, [], path)} | "
                  f"{peak_kib(args.quillo, ['-h'], path)} |", flush=True)

        print()
        print("| input (one line) | 1 MiB | 2 MiB | 4 MiB | 8 MiB |")
        print("|---|---|---|---|---|")
        for name, unit, tail in INPUTS:
            if not tail:
                continue
            commands = []
            for mib in (1, 2, 4, 8):
                path = os.path.join(work, f"{mib}.txt")
                with open(path, "wb") as f:
                    f.write(make_input(unit, tail, mib << 20))
                commands.append((f"{mib}", f"{args.quillo} @{path}"))
            per_round = rounds(commands, args, work)
            cells = " | ".join(f"{statistics.median(r[m] for r in per_round) * 1000:.2f} ms" for m, _ in commands)
            print(f"| {name} | {cells} |", flush=True)


if __name__ == "__main__":
    main()
