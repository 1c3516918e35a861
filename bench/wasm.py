#!/usr/bin/env python3
"""The WebAssembly encoder against the native one, in the same run: every
corpus of corpora.py, raw and hex, timed in interleaved rounds by
wasm_encode.mjs under node (quillo_encode of the page's module, with its SIMD
path, and of the same module built without SIMD) and by quillo_bench (the
same quillo_encode call natively, on the processor's best path, and the
native portable path alone). Each figure is the fastest of its rounds.

    python3 bench/wasm.py CORPORA_DIR [--rounds 3] [--out bench/results/wasm.md]

Needs build/wasm (preset wasm), build/wasm-portable (preset wasm with
-B build/wasm-portable -DQUILLO_WASM_SIMD=OFF) and build/bench (preset bench).
"""
import argparse
import json
import os
import platform
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def processor():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return platform.processor()


def wasm_round(build, files):
    out = subprocess.run(["node", os.path.join(ROOT, "bench/wasm_encode.mjs"),
                          os.path.join(ROOT, build, "quillo-module.js"), "--reps", "5"] + files,
                         check=True, capture_output=True, text=True).stdout
    return {row["name"]: row["ms"] for row in map(json.loads, out.splitlines())}


def native_round(corpora):
    env = dict(os.environ, QUILLO_BENCH_CORPORA=corpora)
    out = subprocess.run([os.path.join(ROOT, "build/bench/bench/quillo_bench"),
                          "--benchmark_filter=^BM_(QuilloEncodeCorpus|EncodeCorpusPortable)/",
                          "--benchmark_format=json", "--benchmark_repetitions=1"],
                         check=True, capture_output=True, text=True, env=env).stdout
    result = {}
    for b in json.loads(out)["benchmarks"]:
        kind, name = b["name"].split("/", 1)
        assert b["time_unit"] == "ms"
        result[(kind, name)] = b["real_time"]
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("corpora")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--out")
    args = parser.parse_args()
    files = sorted(os.path.join(args.corpora, f) for f in os.listdir(args.corpora) if f.endswith(".txt"))
    wasm, portable_wasm, native = {}, {}, {}
    started = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())
    for _ in range(args.rounds):
        for name, ms in wasm_round("build/wasm", files).items():
            wasm[name] = min(ms, wasm.get(name, ms))
        for name, ms in wasm_round("build/wasm-portable", files).items():
            portable_wasm[name] = min(ms, portable_wasm.get(name, ms))
        for key, ms in native_round(args.corpora).items():
            native[key] = min(ms, native.get(key, ms))
    size = os.path.getsize(files[0])
    lines = [f"# The WebAssembly encoder against the native one", "",
             f"`python3 bench/wasm.py` on {started}, {args.rounds} interleaved rounds, fastest of each; "
             f"{processor()}, {os.cpu_count()} cores; node {subprocess.run(['node', '--version'], capture_output=True, text=True).stdout.strip()}. "
             f"Corpora of `corpora.py`, {size} bytes each; ms per whole text, `quillo_encode` into one buffer.", "",
             "| corpus | WebAssembly, SIMD | native, best path | SIMD / native | "
             "WebAssembly, no SIMD | native, portable path | no SIMD / native portable | SIMD gains |",
             "|---|---|---|---|---|---|---|---|"]
    for name in sorted(wasm):
        best = native[("BM_QuilloEncodeCorpus", name)]
        portable = native[("BM_EncodeCorpusPortable", name)]
        lines.append(f"| {name} | {wasm[name]:.2f} | {best:.2f} | {wasm[name] / best:.2f} | "
                     f"{portable_wasm[name]:.2f} | {portable:.2f} | {portable_wasm[name] / portable:.2f} | "
                     f"{portable_wasm[name] / wasm[name]:.2f}x |")
    text = "\n".join(lines) + "\n"
    sys.stdout.write(text)
    if args.out:
        with open(args.out, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
