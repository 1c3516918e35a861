#!/usr/bin/env python3
"""Two quillo builds side by side, whole process, on the corpora of corpora.py.

For each corpus (CR LF and its LF twin): both builds must write the same
bytes (raw and -h), then every round is one hyperfine call (no shell) that
runs both builds and cat on the corpus, in an order that turns from round to
round. A ratio is the median of the per-round ratios of medians, given with
the lowest and highest round. Peak resident memory comes from
/usr/bin/time -v. Prints a markdown table.

How a file came into the page cache changes what a build that maps it pays
for the first touch of its pages (bench/results/lf-files.md): a corpus
written in one piece, as this script writes it, is there in large pieces
that map cheaply; --copied times a copy made by cp, written a piece at a
time as most files are.

    bench/versus.py --new build/bench-release/quillo --old OLD [--corpora a,b] [--rounds 10] [--runs 5] [--hex]
                    [--copied]
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpora  # noqa: E402

SIZE = 8 * 1024 * 1024


def output_of(binary, flags, path):
    return subprocess.run([binary, *flags, "@" + path], stdout=subprocess.PIPE, check=True).stdout


def peak_kib(binary, flags, path):
    done = subprocess.run(["/usr/bin/time", "-v", binary, *flags, "@" + path], stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, check=True, text=True)
    return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr).group(1))


def rounds(commands, args, work):
    """Per-round medians (seconds) of each named command."""
    per_round = []
    for r in range(args.rounds):
        turned = commands[r % len(commands):] + commands[:r % len(commands)]
        result = os.path.join(work, "round.json")
        argv = ["hyperfine", "-N", "--style", "none", "--warmup", "2", "--runs", str(args.runs), "--output", "null",
                "--export-json", result]
        for name, command in turned:
            argv += ["-n", name, command]
        subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(result) as f:
            per_round.append({x["command"]: x["median"] for x in json.load(f)["results"]})
    return per_round


def ratio(per_round, a, b):
    values = sorted(r[a] / r[b] for r in per_round)
    return f"{statistics.median(values):.2f} ({values[0]:.2f}-{values[-1]:.2f})"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--new", required=True)
    parser.add_argument("--old", required=True)
    parser.add_argument("--corpora", default=",".join(n for n in corpora.DEFAULT_CHARSET_NAMES if not n.endswith("-lf")),
                        help="corpus names without -lf; each is timed with its LF twin")
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--hex", action="store_true", help="time -h instead of raw output")
    parser.add_argument("--copied", action="store_true", help="time a copy of each corpus made by cp")
    args = parser.parse_args()
    flags = ["-h"] if args.hex else []
    names = [n for base in args.corpora.split(",") if base for n in (base, base + "-lf")]
    with tempfile.TemporaryDirectory() as work:
        print(f"| corpus | new | old | new / old | new / cat | peak KiB new | peak KiB old |")
        print("|---|---|---|---|---|---|---|")
        for name in names:
            path = os.path.join(work, name + ".txt")
            written = path + ".written" if args.copied else path
            with open(written, "wb") as f:
                f.write(corpora.make_corpus(name, SIZE))
            if args.copied:
                subprocess.run(["cp", written, path], check=True)
                os.remove(written)
            for check in ([], ["-h"]):
                if output_of(args.new, check, path) != output_of(args.old, check, path):
                    sys.exit(f"{name}: the two builds write different bytes ({' '.join(check) or 'raw'})")
            quoted = lambda b: " ".join([b, *flags, "@" + path])  # noqa: E731
            per_round = rounds([("new", quoted(args.new)), ("old", quoted(args.old)), ("cat", f"cat {path}")],
                               args, work)
            new = statistics.median(r["new"] for r in per_round) * 1000
            old = statistics.median(r["old"] for r in per_round) * 1000
            print(f"| {name} | {new:.2f} ms | {old:.2f} ms | {ratio(per_round, 'new', 'old')} | "
                  f"{ratio(per_round, 'new', 'cat')} | {peak_kib(args.new, flags, path)} | "
                  f"{peak_kib(args.old, flags, path)} |", flush=True)


if __name__ == "__main__":
    main()
