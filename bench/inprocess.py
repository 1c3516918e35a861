#!/usr/bin/env python3
"""Two quillo_bench binaries side by side, in process, benchmark by benchmark.

Every round runs each benchmark that both binaries have (those that
--filter matches) in the one binary and then in the other, the order turned
from round to round, so that a busy moment of the machine falls on both
alike. A ratio is the median of the per-round ratios new / old of the
benchmark's real time, given with the lowest and highest round; the table
also gives each binary's median throughput. The geometric mean of the
medians closes the table.

    bench/inprocess.py --new NEW_BENCH --old OLD_BENCH --corpora DIR [--filter REGEX] [--rounds 5]
                       [--min-time 0.2] [--pair NEW_PREFIX=OLD_PREFIX ...]

DIR is a folder of corpora.py's files (QUILLO_BENCH_CORPORA); both binaries
read the same files. Without --pair a benchmark is set beside the one of the
same name; with it, each new benchmark whose name begins with NEW_PREFIX
beside the old one whose name begins with OLD_PREFIX instead, the rest alike
(a tier that an older build names otherwise: --pair
BM_EncodeCorpusAvx2/=BM_EncodeCorpus/ where the old build's best tier was
AVX2).
"""
import argparse
import json
import math
import os
import statistics
import subprocess


def run(binary, names, corpora, min_time):
    """{benchmark: (real time in ns, bytes per second)} of one binary."""
    env = dict(os.environ, QUILLO_BENCH_CORPORA=corpora)
    pattern = "^(" + "|".join(name.replace("/", "/") for name in names) + ")$"
    done = subprocess.run([binary, f"--benchmark_filter={pattern}", f"--benchmark_min_time={min_time}",
                           "--benchmark_format=json"], env=env, capture_output=True, text=True, check=True)
    found = {}
    for b in json.loads(done.stdout)["benchmarks"]:
        found[b["name"]] = (b["real_time"], b.get("bytes_per_second", 0.0))
    return found


def listed(binary, corpora, pattern):
    env = dict(os.environ, QUILLO_BENCH_CORPORA=corpora)
    done = subprocess.run([binary, "--benchmark_list_tests", f"--benchmark_filter={pattern}"], env=env,
                          capture_output=True, text=True, check=True)
    return done.stdout.split()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--new", required=True)
    parser.add_argument("--old", required=True)
    parser.add_argument("--corpora", required=True)
    parser.add_argument("--filter", default="BM_EncodeCorpus(Sse2)?/")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--min-time", default="0.2")
    parser.add_argument("--pair", action="append", default=[], metavar="NEW_PREFIX=OLD_PREFIX")
    args = parser.parse_args()
    new_names = listed(args.new, args.corpora, args.filter)
    old_names = set(listed(args.old, args.corpora, "." if args.pair else args.filter))
    pairs = []  # (new name, old name)
    for pairing in args.pair:
        new_prefix, old_prefix = pairing.split("=", 1)
        pairs += [(n, old_prefix + n[len(new_prefix):]) for n in new_names
                  if n.startswith(new_prefix) and old_prefix + n[len(new_prefix):] in old_names]
    if not args.pair:
        pairs = [(n, n) for n in new_names if n in old_names]
    pairs.sort()
    names = {"new": sorted({n for n, _ in pairs}), "old": sorted({o for _, o in pairs})}
    per_round = []
    for r in range(args.rounds):
        order = [("new", args.new), ("old", args.old)]
        if r % 2:
            order.reverse()
        results = {label: run(binary, names[label], args.corpora, args.min_time) for label, binary in order}
        per_round.append(results)
    print("| benchmark | new GB/s | old GB/s | new / old time (lowest-highest round) |")
    print("|---|---|---|---|")
    medians = []
    for name, old_name in pairs:
        ratios = sorted(r["new"][name][0] / r["old"][old_name][0] for r in per_round)
        new_rate = statistics.median(r["new"][name][1] for r in per_round) / 1e9
        old_rate = statistics.median(r["old"][old_name][1] for r in per_round) / 1e9
        median = statistics.median(ratios)
        medians.append(median)
        label = name if name == old_name else f"{name} (old: {old_name})"
        print(f"| {label} | {new_rate:.2f} | {old_rate:.2f} | {median:.3f} ({ratios[0]:.3f}-{ratios[-1]:.3f}) |")
    names = [n for n, _ in pairs]
    geomean = math.exp(sum(map(math.log, medians)) / len(medians))
    print(f"\n{len(names)} benchmarks, {args.rounds} rounds: geometric mean of new / old {geomean:.3f}, "
          f"largest {max(medians):.3f} ({names[medians.index(max(medians))]})")


if __name__ == "__main__":
    main()
