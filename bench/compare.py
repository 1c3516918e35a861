#!/usr/bin/env python3
"""Whole-process comparison: quillo against cat, iconv and one-liners.

For every corpus (bench/corpora.py): check that quillo writes exactly what
bench/reference.py expects (raw and -h), and that the reference's output is
the text the escapes of a message corpus were made from, and is the same for an
LF twin as for its CR LF corpus; keep the peers whose output is the same
bytes, then time them in interleaved rounds: every round runs every
command a few times (hyperfine, in an order that turns from round to round),
so a busy moment of the machine falls on all commands alike. A ratio such as
quillo / cat is the median of the per-round ratios, and a warning is printed
when those ratios spread widely. One set of rounds sends the output to
/dev/null, one more times quillo and cat writing a file; peak memory comes
from /usr/bin/time -v; with --scaling also 64 KiB, 1 MiB and 8 MiB are timed.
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

# Largest median ratio quillo @FILE / cat FILE (raw and -h) on each corpus; an
# LF twin has the goal of its CR LF corpus.
CAT_RATIO_GOAL = {"ascii": 1.1, "latin1": 1.5, "mixed": 2.5, "esc-u": 2.5, "esc-ref": 2.5, "json-ascii": 2.5,
                  "html-dec": 2.5, "html-hex": 2.5, "adversarial": 2.5}
ADVERSARIAL_TO_PLAIN_GOAL = 1.3
LF_TO_CRLF_GOAL = 1.10  # quillo on an LF twin / quillo on its CR LF corpus, raw and -h
RSS_GOAL_KIB = 10 * 1024  # peak resident set on a file of 8 MiB
# Per-round ratios whose interquartile range exceeds this share of their
# median make the figure doubtful: the report says so.
WIDE_SPREAD = 0.10
SCALING_GOAL = 10.0  # 8 MiB time / 1 MiB time


def peer_commands(corpus: str):
    """(name, shell command with {f} for the file) of the converters whose
    output should mean the same as quillo's on `corpus`. An LF twin has none:
    quillo writes CR LF where the file has LF, and none of them does."""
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
    u_peers = [
        ("python re.sub", f"{py} -c {shlex.quote(u_re)} {{f}}"),
        ("python unicode_escape", f"{py} -c {shlex.quote(u_codec)} {{f}}"),
        ("perl s///ge", f"perl -X -CO -0777 -pe {shlex.quote(u_perl)} {{f}}"),
    ]
    ref_peers = [
        ("python re.sub", f"{py} -c {shlex.quote(ref_re)} {{f}}"),
        ("perl s///ge", f"perl -X -CO -0777 -pe {shlex.quote(ref_perl)} {{f}}"),
    ]
    return {
        "ascii": iconv,
        "latin1": iconv,
        "esc-u": u_peers,
        "json-ascii": u_peers,
        "esc-ref": ref_peers,
        "html-dec": ref_peers,
        "html-hex": ref_peers,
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


def write_corpora(folder: str, size: int, names):
    """Writes the corpora `names` and the CR LF twin of every LF one among
    them, which is timed in the same rounds. Returns {name: path} and, for each
    message corpus, {name: corpora.Corpus without its data}."""
    os.makedirs(folder, exist_ok=True)
    files, notes = {}, {}
    twins = [corpora.crlf_twin(name) for name in names]
    for name in list(names) + [twin for twin in twins if twin and twin not in names]:
        corpus = corpora.build_corpus(name, size)
        path = os.path.join(folder, f"{name}.txt")
        with open(path, "wb") as f:
            f.write(corpus.data)
        files[name] = path
        if corpus.source:
            notes[name] = corpus._replace(data=None)
    return files, notes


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


def hyperfine_round(commands, json_path: str, args, output: str) -> dict:
    """One round: every (name, command) run args.runs times after
    args.warmup warm-up runs, in one hyperfine call. The commands run without
    a shell (-N), so no shell start-up has to be subtracted; `output` is where
    their standard output goes ("null" or a file, created anew for every run
    like `> FILE`). Returns each command's times and mean CPU time."""
    argv = ["hyperfine", "-N", "--style", "basic", "--warmup", str(args.warmup), "--runs", str(args.runs),
            "--output", output, "--export-json", json_path]
    for name, command in commands:
        argv += ["-n", name, command]
    with open(json_path + ".log", "w") as logfile:
        subprocess.run(argv, check=True, stdout=logfile, stderr=subprocess.STDOUT)
    with open(json_path) as f:
        results = json.load(f)["results"]
    return {r["command"]: {"times": r["times"], "cpu": r["user"] + r["system"]} for r in results}


def timed_rounds(commands, json_stem: str, args, output: str = "null") -> dict:
    """Times `commands` in args.rounds interleaved rounds. For each command:
    the median over all runs, the median of each round, the mean CPU time and
    the number of runs."""
    per_round = []
    for round_number in range(args.rounds):
        # Turn the order, so that no command always runs first or last.
        shift = round_number % len(commands)
        order = commands[shift:] + commands[:shift]
        per_round.append(hyperfine_round(order, f"{json_stem}-round{round_number}.json", args, output))
    times = {}
    for name, _ in commands:
        every = [t for r in per_round for t in r[name]["times"]]
        times[name] = {
            "median": statistics.median(every),
            "round_medians": [statistics.median(r[name]["times"]) for r in per_round],
            "cpu": statistics.mean(r[name]["cpu"] for r in per_round),
            "runs": len(every),
        }
    return times


def round_ratio(times: dict, a: str, b: str) -> dict:
    """The ratio a / b as the median of its per-round values, with their
    interquartile range relative to that median."""
    ratios = sorted(x / y for x, y in zip(times[a]["round_medians"], times[b]["round_medians"]))
    median = statistics.median(ratios)
    if len(ratios) >= 4:
        q1, _, q3 = statistics.quantiles(ratios, n=4)
    else:
        q1, q3 = ratios[0], ratios[-1]
    return {"median": median, "low": ratios[0], "high": ratios[-1], "spread": (q3 - q1) / median}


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


def spread(r) -> str:
    return f"{r['median']:.2f}x ({r['low']:.2f}-{r['high']:.2f})"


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
    parser.add_argument("--corpora", default=",".join(corpora.DEFAULT_CHARSET_NAMES), help="comma-separated corpus names")
    parser.add_argument("--label", help="what is measured, for the report (default: the commit of this tree)")
    parser.add_argument("--rounds", type=int, default=10, help="interleaved rounds of every command")
    parser.add_argument("--runs", type=int, default=5, help="runs of each command in a round")
    parser.add_argument("--warmup", type=int, default=2, help="warm-up runs of each command in a round")
    parser.add_argument("--rss-runs", type=int, default=3)
    args = parser.parse_args()

    quillo = os.path.abspath(args.quillo)
    names = [n for n in args.corpora.split(",") if n]
    unknown = [n for n in names if n not in corpora.NAMES]
    if unknown:
        parser.error(f"unknown corpus {unknown}; known: {', '.join(corpora.NAMES)}")
    os.makedirs(args.results, exist_ok=True)
    out_dir = os.path.join(args.work, "out")
    os.makedirs(out_dir, exist_ok=True)

    if not reference.self_check():
        log("the reference converter fails its own table of cases")
        return 1

    log(f"making {len(names)} corpora of {FULL_SIZE} bytes")
    try:
        files, notes = write_corpora(os.path.join(args.work, str(FULL_SIZE)), FULL_SIZE, names)
    except corpora.MissingCatalogues as missing:
        log(missing)
        return 1
    summary = {"machine": machine_description(), "settings": vars(args), "corpora": {}}

    for name in names:
        path = files[name]
        with open(path, "rb") as f:
            data = f.read()
        info = {
            "description": corpora.describe(name),
            "bytes": len(data),
            "sha256": hashlib.sha256(data).hexdigest(),
            "high_bytes_percent": round(100 * sum(1 for b in data if b >= 0x80) / len(data), 1),
        }
        twin = corpora.crlf_twin(name)
        log(f"== {name} ({len(data)} bytes, sha256 {info['sha256']})")
        if name in notes:
            info["source"] = notes[name].source
            log(f"   {corpora.message_corpora.summary(info['source'])}")
        if twin:
            # The loader ends every line with CR LF: an LF twin's loaded text,
            # and so the expected output, is that of its CR LF corpus.
            with open(files[twin], "rb") as f:
                if reference.load(data) != reference.load(f.read()):
                    log(f"WRONG CORPUS: the loaded text of {name} is not that of {twin}")
                    return 1
            log(f"   its loaded text is that of {twin}")
        log("   checking quillo's output against the reference")
        want = check_quillo(quillo, name, path, hex_too=True)
        info["output_bytes"] = len(want)
        if name in notes:
            if want != notes[name].decoded:
                log(f"WRONG REFERENCE: on {name} it differs from the text the escapes were made from\n"
                    f"{describe_difference(want, notes[name].decoded)}")
                return 1
            log("   the reference's output is the text the escapes were made from")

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
        if twin:
            # The CR LF corpus in the same rounds, for the ratio of the two.
            crlf = shlex.quote(files[twin])
            commands += [("quillo CR LF", f"{q} @{crlf}"), ("quillo -h CR LF", f"{q} -h @{crlf}")]
        plain_name = "ascii" + (corpora.LF_SUFFIX if twin else "")
        if (twin or name) == "adversarial" and plain_name in files:
            # The plain corpus in the same rounds, for the ratio of the two.
            plain = shlex.quote(files[plain_name])
            commands += [("quillo plain", f"{q} @{plain}"), ("quillo -h plain", f"{q} -h @{plain}")]
        log(f"   timing {len(commands)} commands in {args.rounds} rounds, output to /dev/null")
        times = timed_rounds(commands, os.path.join(args.work, f"hyperfine-{name}"), args)
        # Writing a file costs both alike; timed in rounds of their own, since
        # hyperfine sends the output of a whole run to one place.
        log("   timing quillo and cat with output to a file")
        to_file = timed_rounds([("quillo > out", commands[0][1]), ("cat > out", commands[2][1])],
                               os.path.join(args.work, f"hyperfine-{name}-file"), args,
                               output=os.path.join(out_dir, f"{name}.out"))
        times.update(to_file)
        info["times"] = times
        info["peers"] = [peer for peer, _ in peers]
        info["ratios"] = {
            "quillo / cat": round_ratio(times, "quillo", "cat"),
            "quillo -h / cat": round_ratio(times, "quillo -h", "cat"),
            "quillo > out / cat > out": round_ratio(times, "quillo > out", "cat > out"),
        }
        if "quillo CR LF" in times:
            info["ratios"]["quillo / quillo CR LF"] = round_ratio(times, "quillo", "quillo CR LF")
            info["ratios"]["quillo -h / quillo -h CR LF"] = round_ratio(times, "quillo -h", "quillo -h CR LF")
        if "quillo plain" in times:
            info["ratios"]["quillo / quillo plain"] = round_ratio(times, "quillo", "quillo plain")
            info["ratios"]["quillo -h / quillo -h plain"] = round_ratio(times, "quillo -h", "quillo -h plain")
        for what, r in info["ratios"].items():
            if r["spread"] > WIDE_SPREAD:
                log(f"   WARNING: {what} spreads widely from round to round ({r['low']:.2f}x to {r['high']:.2f}x,"
                    f" interquartile range {100 * r['spread']:.0f} % of the median): the machine was busy")

        log("   peak memory")
        info["rss_kib"] = {
            "quillo": peak_rss_kib([quillo, "@" + path], args.rss_runs),
            "quillo -h": peak_rss_kib([quillo, "-h", "@" + path], args.rss_runs),
            "cat": peak_rss_kib(["cat", path], args.rss_runs),
        }
        summary["corpora"][name] = info
        t = times
        log(f"   quillo {ms(t['quillo']['median'])} ms, cat {ms(t['cat']['median'])} ms, "
            f"ratio {info['ratios']['quillo / cat']['median']:.2f}x")

    if args.scaling:
        summary["scaling"] = run_scaling(quillo, names, args)

    write_report(summary, args.results)
    return 0


def run_scaling(quillo: str, names, args) -> dict:
    folders = {size: write_corpora(os.path.join(args.work, str(size)), size, names)[0] for size in SCALING_SIZES}
    scaling = {}
    for name in names:
        log(f"== scaling {name}")
        commands = []
        for size in SCALING_SIZES:
            path = folders[size][name]
            check_quillo(quillo, name, path, hex_too=False)
            commands.append((f"quillo {size}", f"{shlex.quote(quillo)} @{shlex.quote(path)}"))
            commands.append((f"cat {size}", f"cat {shlex.quote(path)}"))
        times = timed_rounds(commands, os.path.join(args.work, f"hyperfine-scaling-{name}"), args)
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
        + f"; {machine['cpu']}, {machine['cores']} cores, {machine['memory_gib']} GiB, Linux {machine['kernel']};"
        f" {machine['hyperfine']}; {summary['settings']['rounds']} interleaved rounds, each running every command"
        f" {summary['settings']['runs']} times after {summary['settings']['warmup']} warm-up runs, in an order"
        " that turns from round to round; page cache warm, commands run without a shell (hyperfine -N)."
        " Times are medians over all runs, in milliseconds; a ratio is the median of the per-round ratios, with"
        " the lowest and highest round in brackets. Per corpus one set of rounds sends the output to /dev/null"
        " (quillo, quillo -h, cat, peers) and one writes a file (quillo > out, cat > out).",
        "",
        "An -lf corpus is the text of its CR LF twin with LF line ends, one byte less a line. Its rounds also run"
        " quillo on the twin, for the ratio of the two. The loader ends every line with CR LF, so quillo writes the"
        " same output for both, and for an -lf file one byte a line more than cat; no peer writes that output.",
        "",
        "## Corpora (8 MiB each; an -lf twin one byte less a line)",
        "",
        "| corpus | what | bytes | bytes 0x80-0xFF | output bytes | sha256 |",
        "|---|---|---|---|---|---|",
    ]
    for name, info in corpora_info.items():
        lines.append(f"| {name} | {info['description']} | {info['bytes']} | {info['high_bytes_percent']} % |"
                     f" {info['output_bytes']} | `{info['sha256'][:16]}` |")
    # An LF twin's messages are those of its CR LF corpus.
    sources = {name: info["source"] for name, info in corpora_info.items()
               if "source" in info and corpora.crlf_twin(name) not in corpora_info}
    if sources:
        lines += ["", "## Where the message corpora come from", "",
                  "The msgstr (and msgid) texts of the gettext catalogues of this machine, read with Python's"
                  " gettext.GNUTranslations; the files read, used and refused are listed in compare.json.", ""]
        lines += [f"- {name}: {corpora.message_corpora.summary(source)}" for name, source in sources.items()]
        source = next(iter(sources.values()))
        domains = sorted({os.path.basename(path)[:-3] for path in source["files_used"]}, key=str.lower)
        lines += ["", f"Catalogues used: {', '.join(domains)}."]
        if source["files_skipped"]:
            lines += ["", "Refused by the reader: "
                      + "; ".join(f"{path} ({reason})" for path, reason in source["files_skipped"]) + "."]

    lines += [
        "",
        "## Medians",
        "",
        "| corpus | quillo | quillo -h | cat | quillo > out | cat > out | best peer | quillo / cat |"
        " quillo -h / cat | quillo > out / cat > out | quillo / best peer |",
        "|---|---|---|---|---|---|---|---|---|---|---|",
    ]
    for name, info in corpora_info.items():
        t = {k: v["median"] for k, v in info["times"].items()}
        r = info["ratios"]
        peer_time, peer = best_peer(info)
        lines.append(
            f"| {name} | {ms(t['quillo'])} | {ms(t['quillo -h'])} | {ms(t['cat'])} | {ms(t['quillo > out'])} |"
            f" {ms(t['cat > out'])} | {f'{peer}: {ms(peer_time)}' if peer else '–'} | {spread(r['quillo / cat'])} |"
            f" {spread(r['quillo -h / cat'])} | {spread(r['quillo > out / cat > out'])} |"
            f" {ratio(t['quillo'], peer_time)} |")
    wide = [f"- {name}: {what} from {r['low']:.2f}x to {r['high']:.2f}x (interquartile range"
            f" {100 * r['spread']:.0f} % of the median)"
            for name, info in corpora_info.items() for what, r in info["ratios"].items() if r["spread"] > WIDE_SPREAD]
    if wide:
        lines += ["", f"**Warning:** these ratios spread by more than {100 * WIDE_SPREAD:.0f} % from round to round;"
                  " the machine was busy, and they may not reproduce:", ""] + wide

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
        limit = CAT_RATIO_GOAL[corpora.crlf_twin(name) or name]
        raw, hexed = info["ratios"]["quillo / cat"], info["ratios"]["quillo -h / cat"]
        lines.append(f"| at most {limit}x cat, raw and -h (> /dev/null) | {name} |"
                     f" {raw['median']:.2f}x, -h {hexed['median']:.2f}x |"
                     f" {verdict(max(raw['median'], hexed['median']) <= limit)} |")
    for name, plain in (("adversarial", "ascii"), ("adversarial-lf", "ascii-lf")):
        ratios = corpora_info.get(name, {}).get("ratios", {})
        if "quillo / quillo plain" in ratios:
            raw, hexed = ratios["quillo / quillo plain"], ratios["quillo -h / quillo -h plain"]
            lines.append(f"| unclosed openers within {ADVERSARIAL_TO_PLAIN_GOAL}x of plain, raw and -h |"
                         f" {name} / {plain} | {raw['median']:.2f}x, -h {hexed['median']:.2f}x |"
                         f" {verdict(max(raw['median'], hexed['median']) <= ADVERSARIAL_TO_PLAIN_GOAL)} |")
    for name, info in corpora_info.items():
        if "quillo / quillo CR LF" in info["ratios"]:
            raw, hexed = info["ratios"]["quillo / quillo CR LF"], info["ratios"]["quillo -h / quillo -h CR LF"]
            lines.append(f"| LF time at most {LF_TO_CRLF_GOAL:.2f}x the CR LF time, raw and -h |"
                         f" {name} / {corpora.crlf_twin(name)} | {spread(raw)}, -h {spread(hexed)} |"
                         f" {verdict(max(raw['median'], hexed['median']) <= LF_TO_CRLF_GOAL)} |")
    for name, info in corpora_info.items():
        peer_time, peer = best_peer(info)
        if peer:
            q = info["times"]["quillo"]["median"]
            lines.append(f"| faster than the fastest peer | {name} | quillo {ms(q)} ms, {peer} {ms(peer_time)} ms |"
                         f" {verdict(q < peer_time)} |")
    for name, info in corpora_info.items():
        rss = info["rss_kib"]
        worst = max(rss["quillo"], rss["quillo -h"])
        lines.append(f"| peak RSS at most {RSS_GOAL_KIB // 1024} MiB ({RSS_GOAL_KIB} KiB) | {name} |"
                     f" raw {rss['quillo']} KiB, -h {rss['quillo -h']} KiB | {verdict(worst <= RSS_GOAL_KIB)} |")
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
set xtics rotate by -30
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
