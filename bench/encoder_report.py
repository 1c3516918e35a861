#!/usr/bin/env python3
"""Runs the Google Benchmark binary and sets its figures against the goals.

    encoder_report.py [--binary build/bench/bench/quillo_bench] [--repetitions 3]
                      [--results bench/results] [-- extra benchmark flags]

Writes encoder.md (table and verdicts) and encoder.json (the benchmark's own
output) to the results folder. Figures are medians of the repetitions; GB/s
and MB/s are decimal (10^9 and 10^6 bytes of input per second of CPU time, as
Google Benchmark counts them; CPU time suffers less than wall time from other
work on a shared machine, and the table gives both).
"""

import argparse
import json
import os
import platform
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)

# (benchmark, at least this many bytes of input per second)
THROUGHPUT_GOALS = [
    ("BM_Encode/PlainAscii_raw", 4e9),
    ("BM_EncodeLatin1/Latin1Heavy_raw", 6e9),
    ("BM_Encode/EscapeDenseU_raw", 2e9),
    ("BM_Encode/EscapeDenseRefs_raw", 1.5e9),
    ("BM_Encode/Mixed_raw", 1.5e9),
    ("BM_LoaderJoin/ShortLinesLf", 2e9),
    ("BM_LoaderJoin/ShortLinesCrLf", 2e9),
]
# (benchmark, baseline, at most this many times the baseline's time)
RELATIVE_GOALS = [
    ("BM_Encode/UnclosedOpeners_raw", "BM_Encode/PlainAscii_raw", 2.0),
    ("BM_Encode/UnclosedOpeners_hex", "BM_Encode/PlainAscii_hex", 2.0),
    ("BM_Encode/FarClosers_raw", "BM_Encode/PlainAscii_raw", 2.0),
]


def rate(bytes_per_second: float) -> str:
    if bytes_per_second >= 1e9:
        return f"{bytes_per_second / 1e9:.2f} GB/s"
    return f"{bytes_per_second / 1e6:.0f} MB/s"


def verdict(ok: bool) -> str:
    return "met" if ok else "**not met**"


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=os.path.join(REPO, "build/bench/bench/quillo_bench"))
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--label", default="", help="what is measured, for the report")
    parser.add_argument("--results", default=os.path.join(HERE, "results"))
    parser.add_argument("extra", nargs="*", help="further flags for the benchmark binary (after --)")
    args = parser.parse_args()

    os.makedirs(args.results, exist_ok=True)
    raw_json = os.path.join(args.results, "encoder.json")
    subprocess.run([args.binary, f"--benchmark_repetitions={args.repetitions}",
                    "--benchmark_report_aggregates_only=true", f"--benchmark_out={raw_json}",
                    "--benchmark_out_format=json"] + args.extra, check=True)
    with open(raw_json) as f:
        report = json.load(f)

    medians = {}
    for b in report["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        # A fixed iteration count shows in the name; the goals name the benchmark.
        name = re.sub(r"/iterations:\d+$", "", b.get("run_name", b["name"]))
        medians[name] = b

    context = report["context"]
    lines = [
        "# Encoder and line re-joining (Google Benchmark)",
        "",
        f"{context.get('date', '')}; {args.label + '; ' if args.label else ''}{context.get('num_cpus')} CPUs at {context.get('mhz_per_cpu')} MHz"
        f" (shared with other work: figures are noisy), Linux {platform.release()};"
        f" library built as {context.get('library_build_type', '?')};"
        f" medians of {args.repetitions} repetitions. 8 MiB of input, output into a reused 64 KiB buffer"
        " that is never written anywhere. Rates are bytes of input per second of CPU time (decimal units).",
        "",
        "| benchmark | CPU time per 8 MiB | wall time | input rate (per CPU second) | output bytes per input byte |",
        "|---|---|---|---|---|",
    ]
    for name, b in medians.items():
        extra = f"{b['out/in']:.2f}" if "out/in" in b else "–"
        lines.append(f"| {name} | {b['cpu_time']:.2f} {b['time_unit']} | {b['real_time']:.2f} {b['time_unit']} |"
                     f" {rate(b['bytes_per_second'])} | {extra} |")

    lines += ["", "| goal | measured | verdict |", "|---|---|---|"]
    for name, goal in THROUGHPUT_GOALS:
        if name in medians:
            got = medians[name]["bytes_per_second"]
            lines.append(f"| {name} at least {rate(goal)} | {rate(got)} | {verdict(got >= goal)} |")
    for name, base, limit in RELATIVE_GOALS:
        if name in medians and base in medians:
            r = medians[name]["cpu_time"] / medians[base]["cpu_time"]
            lines.append(f"| {name} at most {limit:g}x the CPU time of {base} | {r:.2f}x | {verdict(r <= limit)} |")
    lines.append("")

    text = "\n".join(lines)
    with open(os.path.join(args.results, "encoder.md"), "w") as f:
        f.write(text)
    print()
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
