#!/usr/bin/env python3
"""escape=FORM against decoding and cat, whole process, on the corpora.

Each round runs every command once on each corpus, the order turned each
round, and the table gives the medians (and, last, the median of the
per-round ratios of escape=json to decoding). The UTF-8 corpora are read with
charset=utf8, the others with the default charset.

    python3 bench/escape.py --binary build/bench/quillo --corpora /tmp/corpall [--rounds 9]

(corpora from: python3 bench/corpora.py /tmp/corpall 8388608 all)
"""
import argparse
import os
import statistics
import subprocess
import time

CORPORA = ["ascii", "ascii-lf", "utf8-prose", "utf8-prose-lf", "latin1", "go-json", "json-ascii", "mixed"]


def commands(binary, path, charset):
    return {"cat": ["cat", path], "decode": [binary, "-q", charset, "@" + path],
            "escape=json": [binary, "-q", charset, "escape=json", "@" + path],
            "escape=html": [binary, "-q", charset, "escape=html", "@" + path],
            "escape=json input=stream": [binary, "-q", charset, "escape=json", "input=stream", "@" + path]}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--corpora", required=True)
    parser.add_argument("--rounds", type=int, default=9)
    options = parser.parse_args()
    names = list(commands("", "", ""))
    print("| corpus | " + " | ".join(names) + " | escape=json / decode |")
    print("|---|" + "---|" * (len(names) + 1))
    for corpus in CORPORA:
        path = os.path.join(options.corpora, corpus + ".txt")
        charset = "charset=utf8" if corpus.startswith(("utf8", "go-json")) else "charset=latin1"
        runs = commands(options.binary, path, charset)
        times = {name: [] for name in names}
        for r in range(options.rounds):
            for name in names[r % len(names):] + names[:r % len(names)]:
                start = time.perf_counter()
                subprocess.run(runs[name], stdout=subprocess.DEVNULL, check=True)
                times[name].append(time.perf_counter() - start)
        ratio = statistics.median(e / d for e, d in zip(times["escape=json"], times["decode"]))
        print(f"| {corpus} | " + " | ".join(f"{statistics.median(times[n]) * 1000:.1f} ms" for n in names)
              + f" | {ratio:.2f} |")


if __name__ == "__main__":
    main()
