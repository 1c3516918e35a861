#!/usr/bin/env python3
"""Whole-process comparison: quillo against cat, iconv and one-liners.

For every corpus (bench/corpora.py): check that quillo writes exactly what
bench/reference.py expects (raw and -h), keep the peers whose output is the
same bytes, then time them with hyperfine (one run with the output going to
/dev/null, one more for quillo and cat writing a file); measure peak memory
with /usr/bin/time -v; with --scaling also time 64 KiB, 1 MiB and 8 MiB.
Writes a markdown report, a JSON summary and PNG plots to the results folder.

Run it through bench/compare.sh, which builds the release binary first.
"""

import argparse
import datetime
import hashlib
import json
import os
import platform
import re
import shlex
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpora  # noqa: E402
import reference  # noqa: E402

MIB = 1024 * 1024
FULL_SIZE = 8 * MIB
SCALING_SIZES = [64 * 1024, 1 * MIB, 8 * MIB]

# Largest median ratio quillo @FILE / cat FILE on each corpus.
CAT_RATIO_GOAL = {"ascii": 2.0, "latin1": 3.0, "mixed": 4.0, "esc-u": 4.0, "esc-ref": 4.0, "adversarial": 4.0}
ADVERSARIAL_TO_PLAIN_GOAL = 1.5
SCALING_GOAL = 10.0  # 8 MiB time / 1 MiB time


def peer_commands(corpus: str):
    """(name, shell command with {f} for the file) of the converters whose
    output should mean the same as quillo's on `corpus`."""
    py = shlex.quote(sys.executable)
    iconv = [("iconv", "iconv -f ISO-8859-1 -t UTF-8 {f}")]
    u_re = (
        r'import sys,re;sys.stdout.buffer.write(re.sub(rb"\\u([0-9A-Fa-f]{4})",'
        r'lambda m:chr(int(m[1],16)).encode(),open(sys.argv[1],"rb").read()))'
    )
    u_codec = r'import sys;sys.stdout.buffer.write(open(sys.argv[1],"rb").read().decode("unicode_escape").encode())'
    ref_re = (
        r'import sys,re;sys.stdout.buffer.write(re.sub(rb"&#(?:[xX]([0-9A-Fa-f]+)|([0-9]+));",'
        r'lambda m:chr(int(m[1],16) if m[1] else int(m[2])).encode(),open(sys.argv[1],"rb").read()))'
    )
    u_perl = r"s/\\u([0-9A-Fa-f]{4})/chr hex $1/ge"
    ref_perl = r"s/&#(?:[xX]([0-9A-Fa-f]+)|([0-9]+));/chr(defined $1 ? hex $1 : $2)/ge"
    # -X: no warnings about non-characters on stderr; -CO: UTF-8 out; -0777: whole file.
    return {
        "ascii": iconv,
        "latin1": iconv,
        "esc-u": [
            ("python re.sub", f"{py} -c {shlex.quote(u_re)} {{f}}"),
            ("python unicode_escape", f"{py} -c {shlex.quote(u_codec)} {{f}}"),
            ("perl s///ge", f"perl -X -CO -0777 -pe {shlex.quote(u_perl)} {{f}}"),
        ],
        "esc-ref": [
            ("python re.sub", f"{py} -c {shlex.quote(ref_re)} {{f}}"),
            ("perl s///ge", f"perl -X -CO -0777 -pe {shlex.quote(ref_perl)} {{f}}"),
        ],
    }.get(corpus, [])


def log(*args):
    print(*args, flush=True)


def first_difference(a: bytes, b: bytes) -> int:
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def describe_difference(got: bytes, want: bytes) -> str:
    at = first_difference(got, want)
    lo = max(0, at - 16)
    return (
        f"first difference at output byte {at} (got {len(got)} bytes, want {len(want)})\n"
        f"  got : {got[lo:at + 16].hex(' ')}\n  want: {want[lo:at + 16].hex(' ')}"
    )


def run_output(command: str) -> bytes:
    done = subprocess.run(command, shell=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode != 0:
        raise RuntimeError(f"`{command}` exited with {done.returncode}: {done.stderr[:500]!r}")
    return done.stdout


def write_corpora(folder: str, size: int, names) -> dict:
    os.makedirs(folder, exist_ok=True)
    files = {}
    for name in names:
        path = os.path.join(folder, f"{name}.txt")
        with open(path, "wb") as f:
            f.write(corpora.make_corpus(name, size))
        files[name] = path
    return files


def check_quillo(quillo: str, name: str, path: str, hex_too: bool) -> bytes:
    """Expected raw output; exits when quillo's output differs from it."""
    with open(path, "rb") as f:
        data = f.read()
    want = reference.expected_output(data)
    modes = [("raw", [], want)]
    if hex_too:
        modes.append(("-h", ["-h"], reference.hex_pairs(want)))
    for mode, flags, expected in modes:
        got = run_output(" ".join([shlex.quote(quillo)] + flags + [shlex.quote("@" + path)]))
        if got != expected:
            log(f"WRONG OUTPUT: quillo {mode} on {name} ({path})\n{describe_difference(got, expected)}")
            sys.exit(1)
    return want


def hyperfine(commands, json_path: str, args, output: str = "null") -> dict:
    """Median seconds of each (name, command), all in one hyperfine run.

    The commands run without a shell (-N), so no shell start-up has to be
    subtracted from the times; `output` is where their standard output goes
    ("null" or a file, created anew for every run like `> FILE`)."""
    argv = ["hyperfine", "-N", "--style", "basic", "--warmup", str(args.warmup), "--min-runs", str(args.min_runs),
            "--output", output, "--export-json", json_path]
    for name, command in commands:
        argv += ["-n", name, command]
    with open(json_path + ".log", "w") as logfile:
        subprocess.run(argv, check=True, stdout=logfile, stderr=subprocess.STDOUT)
    with open(json_path) as f:
        results = json.load(f)["results"]
    return {r["command"]: {"median": r["median"], "mean": r["mean"], "stddev": r["stddev"], "min": r["min"],
                           "cpu": r["user"] + r["system"], "runs": len(r["times"])} for r in results}


def peak_rss_kib(command, repeats: int) -> int:
    """Median over `repeats` runs of the maximum resident set in KiB."""
    values = []
    for _ in range(repeats):
        done = subprocess.run(["/usr/bin/time", "-v"] + command, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True, errors="replace")
        m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr)
        if done.returncode != 0 or not m:
            raise RuntimeError(f"/usr/bin/time -v {command} failed: {done.stderr[-500:]}")
        values.append(int(m.group(1)))
    return int(statistics.median(values))


def machine_description() -> dict:
    cpu = "unknown"
    try:
        with open("/proc/cpuinfo") as f:
            m = re.search(r"model name\s*:\s*(.*)", f.read())
            cpu = m.group(1).strip() if m else cpu
    except OSError:
        pass
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

    def git(*a):
        try:
            return subprocess.run(["git", "-C", repo] + list(a), capture_output=True, text=True).stdout.strip()
        except OSError:
            return ""

    hf = subprocess.run(["hyperfine", "--version"], capture_output=True, text=True).stdout.strip()
    with open("/proc/meminfo") as f:
        mem_kib = int(re.search(r"MemTotal:\s*(\d+)", f.read()).group(1))
    return {
        "cpu": cpu,
        "cores": os.cpu_count(),
        "memory_gib": round(mem_kib / MIB, 1),
        "kernel": platform.release(),
        "commit": git("rev-parse", "--short", "HEAD"),
        "product_changes": git("status", "--porcelain", "--", "encoder", "app", "SrcLib", "platform",
                               "CMakeLists.txt") != "",
        "hyperfine": hf,
        "date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
    }


def ms(seconds) -> str:
    return "–" if seconds is None else f"{seconds * 1000:.2f}"


def ratio(a, b) -> str:
    return "–" if a is None or b is None else f"{a / b:.2f}x"


def verdict(ok) -> str:
    return "–" if ok is None else ("met" if ok else "**not met**")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quillo", required=True, help="the quillo binary to measure (a release build)")
    parser.add_argument("--work", required=True, help="folder for corpora, outputs and raw hyperfine files")
    parser.add_argument("--results", required=True, help="folder for the report, summary and plots")
    parser.add_argument("--scaling", action="store_true", help="also time 64 KiB, 1 MiB and 8 MiB")
    parser.add_argument("--corpora", default=",".join(corpora.CORPORA), help="comma-separated corpus names")
    parser.add_argument("--label", help="what is measured, for the report (default: the commit of this tree)")
    parser.add_argument("--warmup", type=int, default=5)
    parser.add_argument("--min-runs", type=int, default=20)
    parser.add_argument("--rss-runs", type=int, default=3)
    args = parser.parse_args()

    quillo = os.path.abspath(args.quillo)
    names = [n for n in args.corpora.split(",") if n]
    unknown = [n for n in names if n not in corpora.CORPORA]
    if unknown:
        parser.error(f"unknown corpus {unknown}; known: {', '.join(corpora.CORPORA)}")
    os.makedirs(args.results, exist_ok=True)
    out_dir = os.path.join(args.work, "out")
    os.makedirs(out_dir, exist_ok=True)

    if not reference.self_check():
        log("the reference converter fails its own table of cases")
        return 1

    log(f"making {len(names)} corpora of {FULL_SIZE} bytes")
    files = write_corpora(os.path.join(args.work, str(FULL_SIZE)), FULL_SIZE, names)
    summary = {"machine": machine_description(), "settings": vars(args), "corpora": {}}

    for name in names:
        path = files[name]
        with open(path, "rb") as f:
            data = f.read()
        info = {
            "description": corpora.CORPORA[name][1],
            "bytes": len(data),
            "sha256": hashlib.sha256(data).hexdigest(),
            "high_bytes_percent": round(100 * sum(1 for b in data if b >= 0x80) / len(data), 1),
        }
        log(f"== {name}: checking quillo's output against the reference")
        want = check_quillo(quillo, name, path, hex_too=True)
        info["output_bytes"] = len(want)

        peers, dropped = [], []
        for peer, template in peer_commands(name):
            command = template.replace("{f}", shlex.quote(path))
            try:
                got = run_output(command)
            except RuntimeError as failure:
                dropped.append(f"{peer}: {failure}")
                continue
            if got == want:
                peers.append((peer, command))
            else:
                dropped.append(f"{peer}: output differs, {describe_difference(got, want)}")
        for note in dropped:
            log(f"   peer left out: {note}")
        info["peers_left_out"] = dropped

        q = shlex.quote(quillo)
        f = shlex.quote(path)
        commands = [
            ("quillo", f"{q} @{f}"),
            ("quillo -h", f"{q} -h @{f}"),
            ("cat", f"cat {f}"),
        ] + peers
        log(f"   timing {len(commands)} commands with hyperfine, output to /dev/null")
        times = hyperfine(commands, os.path.join(args.work, f"hyperfine-{name}.json"), args)
        # Writing a file costs both alike; timed in a run of its own, since
        # hyperfine sends the output of a whole run to one place.
        log("   timing quillo and cat with output to a file")
        to_file = hyperfine([("quillo > out", commands[0][1]), ("cat > out", commands[2][1])],
                            os.path.join(args.work, f"hyperfine-{name}-file.json"), args,
                            output=os.path.join(out_dir, f"{name}.out"))
        times.update(to_file)
        info["times"] = times
        info["peers"] = [peer for peer, _ in peers]

        log("   peak memory")
        info["rss_kib"] = {
            "quillo": peak_rss_kib([quillo, "@" + path], args.rss_runs),
            "quillo -h": peak_rss_kib([quillo, "-h", "@" + path], args.rss_runs),
            "cat": peak_rss_kib(["cat", path], args.rss_runs),
        }
        summary["corpora"][name] = info
        t = times
        log(f"   quillo {ms(t['quillo']['median'])} ms, cat {ms(t['cat']['median'])} ms, "
            f"ratio {ratio(t['quillo']['median'], t['cat']['median'])}")

    if args.scaling:
        summary["scaling"] = run_scaling(quillo, names, args)

    write_report(summary, args.results)
    return 0


def run_scaling(quillo: str, names, args) -> dict:
    folders = {size: write_corpora(os.path.join(args.work, str(size)), size, names) for size in SCALING_SIZES}
    scaling = {}
    for name in names:
        log(f"== scaling {name}")
        commands = []
        for size in SCALING_SIZES:
            path = folders[size][name]
            check_quillo(quillo, name, path, hex_too=False)
            commands.append((f"quillo {size}", f"{shlex.quote(quillo)} @{shlex.quote(path)}"))
            commands.append((f"cat {size}", f"cat {shlex.quote(path)}"))
        times = hyperfine(commands, os.path.join(args.work, f"hyperfine-scaling-{name}.json"), args)
        scaling[name] = {str(size): {"quillo": times[f"quillo {size}"]["median"], "cat": times[f"cat {size}"]["median"]}
                         for size in SCALING_SIZES}
    return scaling


def best_peer(info):
    medians = [(info["times"][p]["median"], p) for p in info["peers"]]
    return min(medians) if medians else (None, None)


def write_report(summary: dict, results: str) -> None:
    machine = summary["machine"]
    corpora_info = summary["corpora"]
    lines = [
        "# Whole-process comparison",
        "",
        f"{machine['date']}; "
        + (summary["settings"]["label"] or f"quillo built from the tree at {machine['commit']}"
           + (" with uncommitted product changes" if machine["product_changes"] else ""))
        + f"; {machine['cpu']}, {machine['cores']} cores (shared with other work, so timings are noisy),"
        f" {machine['memory_gib']} GiB, Linux {machine['kernel']}; {machine['hyperfine']},"
        f" {summary['settings']['warmup']} warmups, at least {summary['settings']['min_runs']} runs,"
        " page cache warm, commands run without a shell (hyperfine -N). Times are hyperfine medians in"
        " milliseconds; per corpus one run to /dev/null (quillo, quillo -h, cat, peers) and one run writing a file"
        " (quillo > out, cat > out).",
        "",
        "## Corpora (8 MiB each)",
        "",
        "| corpus | what | bytes 0x80-0xFF | output bytes | sha256 |",
        "|---|---|---|---|---|",
    ]
    for name, info in corpora_info.items():
        lines.append(f"| {name} | {info['description']} | {info['high_bytes_percent']} % | {info['output_bytes']} |"
                     f" `{info['sha256'][:16]}` |")

    lines += [
        "",
        "## Medians",
        "",
        "| corpus | quillo | quillo > out | quillo -h | cat | cat > out | best peer | quillo / cat |"
        " quillo > out / cat > out | quillo / best peer |",
        "|---|---|---|---|---|---|---|---|---|---|",
    ]
    for name, info in corpora_info.items():
        t = {k: v["median"] for k, v in info["times"].items()}
        peer_time, peer = best_peer(info)
        lines.append(
            f"| {name} | {ms(t['quillo'])} | {ms(t['quillo > out'])} | {ms(t['quillo -h'])} | {ms(t['cat'])} |"
            f" {ms(t['cat > out'])} | {f'{peer}: {ms(peer_time)}' if peer else '–'} | {ratio(t['quillo'], t['cat'])} |"
            f" {ratio(t['quillo > out'], t['cat > out'])} | {ratio(t['quillo'], peer_time)} |")

    lines += ["", "## CPU time (user + system, hyperfine means in ms; less disturbed by other load than wall time)", "",
              "| corpus | quillo | cat | quillo / cat | quillo > out | cat > out | best peer |", "|---|---|---|---|---|---|---|"]
    for name, info in corpora_info.items():
        c = {k: v["cpu"] for k, v in info["times"].items()}
        _, peer = best_peer(info)
        lines.append(f"| {name} | {ms(c['quillo'])} | {ms(c['cat'])} | {ratio(c['quillo'], c['cat'])} |"
                     f" {ms(c['quillo > out'])} | {ms(c['cat > out'])} | {f'{peer}: {ms(c[peer])}' if peer else '–'} |")

    peer_lines = []
    for name, info in corpora_info.items():
        for peer in info["peers"]:
            peer_lines.append(f"| {name} | {peer} | {ms(info['times'][peer]['median'])} |"
                              f" {ratio(info['times'][peer]['median'], info['times']['cat']['median'])} |")
    if peer_lines:
        lines += ["", "## Every peer (its output checked equal to quillo's on that corpus)", "",
                  "| corpus | peer | median | / cat |", "|---|---|---|---|"] + peer_lines
    left_out = [f"- {name}: {note}" for name, info in corpora_info.items() for note in info["peers_left_out"]]
    if left_out:
        lines += ["", "Peers left out because their output differs from quillo's:", ""] + left_out

    lines += ["", "## Goals", "", "| goal | corpus | measured | verdict |", "|---|---|---|---|"]
    for name, info in corpora_info.items():
        t = {k: v["median"] for k, v in info["times"].items()}
        limit = CAT_RATIO_GOAL[name]
        worst = max(t["quillo"] / t["cat"], t["quillo > out"] / t["cat > out"])
        lines.append(f"| at most {limit}x cat (> /dev/null and > out) | {name} |"
                     f" {ratio(t['quillo'], t['cat'])}, {ratio(t['quillo > out'], t['cat > out'])} |"
                     f" {verdict(worst <= limit)} |")
    if "adversarial" in corpora_info and "ascii" in corpora_info:
        a, p = corpora_info["adversarial"]["times"], corpora_info["ascii"]["times"]
        r = a["quillo"]["median"] / p["quillo"]["median"]
        lines.append(f"| adversarial within {ADVERSARIAL_TO_PLAIN_GOAL}x of plain | adversarial / ascii |"
                     f" {r:.2f}x | {verdict(r <= ADVERSARIAL_TO_PLAIN_GOAL)} |")
    for name, info in corpora_info.items():
        peer_time, peer = best_peer(info)
        if peer:
            q = info["times"]["quillo"]["median"]
            lines.append(f"| faster than the fastest peer | {name} | quillo {ms(q)} ms, {peer} {ms(peer_time)} ms |"
                         f" {verdict(q < peer_time)} |")
    for name, info in corpora_info.items():
        limit_kib = (3 * info["bytes"] + 2 * MIB) // 1024
        rss = info["rss_kib"]
        worst = max(rss["quillo"], rss["quillo -h"])
        lines.append(f"| peak RSS at most 3x input + 2 MiB ({limit_kib} KiB) | {name} |"
                     f" raw {rss['quillo']} KiB, -h {rss['quillo -h']} KiB | {verdict(worst <= limit_kib)} |")
    scaling = summary.get("scaling")
    if scaling:
        for name, by_size in scaling.items():
            r = by_size[str(8 * MIB)]["quillo"] / by_size[str(1 * MIB)]["quillo"]
            lines.append(f"| 8 MiB at most {SCALING_GOAL:g}x the 1 MiB time | {name} | {r:.2f}x |"
                         f" {verdict(r <= SCALING_GOAL)} |")

    lines += ["", "## Peak resident memory (KiB, /usr/bin/time -v, median of runs)", "",
              "| corpus | quillo | quillo -h | cat |", "|---|---|---|---|"]
    for name, info in corpora_info.items():
        rss = info["rss_kib"]
        lines.append(f"| {name} | {rss['quillo']} | {rss['quillo -h']} | {rss['cat']} |")

    if scaling:
        lines += ["", "## Scaling (medians in ms, quillo @FILE > /dev/null and cat FILE > /dev/null)", "",
                  "| corpus | " + " | ".join(f"quillo {s // 1024} KiB | cat {s // 1024} KiB" for s in SCALING_SIZES)
                  + " | quillo 8 MiB / 1 MiB |",
                  "|---|" + "---|---|" * len(SCALING_SIZES) + "---|"]
        for name, by_size in scaling.items():
            cells = " | ".join(f"{ms(by_size[str(s)]['quillo'])} | {ms(by_size[str(s)]['cat'])}" for s in SCALING_SIZES)
            r = by_size[str(8 * MIB)]["quillo"] / by_size[str(1 * MIB)]["quillo"]
            lines.append(f"| {name} | {cells} | {r:.2f}x |")

    plots = make_plots(summary, results)
    if plots:
        lines += [""] + [f"![{title}]({os.path.basename(png)})" for title, png in plots]
    lines.append("")

    report = "\n".join(lines)
    with open(os.path.join(results, "compare.md"), "w") as f:
        f.write(report)
    with open(os.path.join(results, "compare.json"), "w") as f:
        json.dump(summary, f, indent=1)
    log("")
    log(report)


def make_plots(summary: dict, results: str):
    if not shutil.which("gnuplot"):
        log("gnuplot not found: no plots")
        return []
    plots = []
    data = os.path.join(results, "time_per_corpus.dat")
    with open(data, "w") as f:
        f.write("# corpus quillo_ms cat_ms best_peer_ms\n")
        for name, info in summary["corpora"].items():
            peer_time, _ = best_peer(info)
            f.write(f"{name} {info['times']['quillo']['median'] * 1000:.3f} {info['times']['cat']['median'] * 1000:.3f}"
                    f" {'?' if peer_time is None else f'{peer_time * 1000:.3f}'}\n")
    png = os.path.join(results, "time_per_corpus.png")
    script = f"""
set terminal pngcairo noenhanced size 1000,560 font ",10"
set output '{png}'
set title "8 MiB corpora: median time of the whole process (log scale; no bar: no peer gives the same output)"
set ylabel "milliseconds"
set logscale y
set yrange [0.5:*]
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.8 border -1
set grid ytics
set key top left
set datafile missing '?'
plot '{data}' using 2:xtic(1) title 'quillo @FILE', '' using 3 title 'cat FILE', '' using 4 title 'fastest peer'
"""
    subprocess.run(["gnuplot"], input=script, text=True, check=True)
    plots.append(("time per corpus", png))

    scaling = summary.get("scaling")
    if scaling:
        data = os.path.join(results, "time_vs_size.dat")
        with open(data, "w") as f:
            for name, by_size in scaling.items():
                f.write(f"# {name}\n")
                for size, t in by_size.items():
                    f.write(f"{int(size) / 1024:.0f} {t['quillo'] * 1000:.3f} {t['cat'] * 1000:.3f}\n")
                f.write("\n\n")
        png = os.path.join(results, "time_vs_size.png")
        names = list(scaling)
        curves = ", ".join(f"'{data}' index {i} using 1:2 with linespoints title 'quillo {n}'"
                           for i, n in enumerate(names))
        script = f"""
set terminal pngcairo noenhanced size 1000,560 font ",10"
set output '{png}'
set title "Median time against input size (log-log); dashed: cat of the ascii corpus"
set xlabel "input size (KiB)"
set ylabel "milliseconds"
set logscale xy
set grid
set key top left
set xtics (64, 1024, 8192)
plot {curves}, '{data}' index {names.index('ascii') if 'ascii' in names else 0} using 1:3 with linespoints dt 2 lc rgb 'black' title 'cat'
"""
        subprocess.run(["gnuplot"], input=script, text=True, check=True)
        plots.append(("time against size", png))
    return plots


if __name__ == "__main__":
    sys.exit(main())
