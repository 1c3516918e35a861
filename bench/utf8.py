#!/usr/bin/env python3
"""charset=utf8 on UTF-8 text, whole process, beside cat and the peers that
keep UTF-8.

The corpora are message_corpora.py's UTF-8 ones, 8 MiB each in LF lines:
utf8-prose (translated program messages in some twenty scripts, no escape),
go-json (the same messages as JSON Lines as Go's encoding/json writes them:
UTF-8 with \\u003c, \\u003e, \\u0026) and legacy (Latin-script messages,
about 1 % of the bytes stray ISO-8859-1 bytes). First every command must
write the bytes the corpus stands for (a peer that does not is left out, and
the table says so); then every round is one hyperfine call that runs all the
commands of a corpus, in an order turned from round to round. A ratio is the
median of the per-round ratios of medians to cat, with the lowest and
highest round.

Commands, each started without a shell but the pipes (sh -c): cat FILE;
quillo -q charset=utf8 @FILE (the default mode: the same bytes but CR LF
line ends) beside cat; quillo as a stream of the file beside cat, and in a
pipe from cat beside the same pipe into cat; and the peers on the file:
uconv -x Hex-Any (UTF-8 in and out), ascii2uni -a U, Python json.loads a
line at a time (go-json), perl s///ge with UTF-8 in and out. A peer may drop
the blanks that pad the last line.

    bench/utf8.py --quillo build/bench/quillo [--rounds 7] [--runs 5] [--size 8M]
"""
import argparse
import json
import os
import shlex
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import message_corpora  # noqa: E402

MIB = 1 << 20
PY_JSON = ("import sys,json\nw=sys.stdout.buffer.write\nfor line in sys.stdin.buffer:\n"
           " w(json.dumps(json.loads(line),ensure_ascii=False).encode()+b'\\n')")
PERL_U = r"s/\\u([0-9a-fA-F]{4})/chr hex $1/ge"


def corpus(name, size):
    """The LF lines of corpus `name`, and the bytes that they stand for."""
    made = message_corpora.make(name, size)
    return made.data.replace(b"\r\n", b"\n"), made.decoded.replace(b"\r\n", b"\n")


def commands(quillo, path, name):
    """(label, shell command, what it must write: 'lf' the decoded text in LF lines, 'crlf' in CR LF)."""
    q, f = shlex.quote(quillo), shlex.quote(path)
    found = [
        ("cat", f"cat {f}", None),
        ("quillo @file", f"{q} -q charset=utf8 @{f}", "crlf"),
        ("quillo input=stream @file", f"{q} -q charset=utf8 input=stream @{f}", "lf"),
        ("cat into cat", "sh -c " + shlex.quote(f"cat {f} | cat"), None),
        ("cat into quillo input=stream @-", "sh -c " + shlex.quote(f"cat {f} | {q} -q charset=utf8 input=stream @-"),
         "lf"),
        ("uconv -x Hex-Any", f"uconv -f utf-8 -t utf-8 -x Hex-Any {f}", "lf"),
        ("ascii2uni -a U", f"ascii2uni -q -a U {f}", "lf"),
        ("perl s///ge", f"perl -CSD -pe {shlex.quote(PERL_U)} {f}", "lf"),
    ]
    if name == "go-json":
        found.append(("python json.loads per line",
                      "sh -c " + shlex.quote(f"{shlex.quote(sys.executable)} -c {shlex.quote(PY_JSON)} < {f}"), "lf"))
    return found


def output_of(command):
    done = subprocess.run(shlex.split(command), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return done.stdout if done.returncode == 0 else None


def same_text(out, expected, strict):
    """A peer may drop the blanks that pad the corpus's last line to its size."""
    return out == expected if strict else out is not None and out.rstrip(b" \n") == expected.rstrip(b" \n")


def rounds(named, args, work):
    per_round = []
    for r in range(args.rounds):
        turned = named[r % len(named):] + named[:r % len(named)]
        result = os.path.join(work, "round.json")
        argv = ["hyperfine", "-N", "--style", "none", "--warmup", "1", "--runs", str(args.runs), "--output", "null",
                "--export-json", result]
        for label, command in turned:
            argv += ["-n", label, command]
        subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(result) as f:
            per_round.append({x["command"]: x["median"] for x in json.load(f)["results"]})
    return per_round


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quillo", required=True)
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--size", type=int, default=8 * MIB)
    args = parser.parse_args()
    quillo = os.path.abspath(args.quillo)
    with tempfile.TemporaryDirectory(prefix="quillo-utf8-bench-") as work:
        for name in message_corpora.UTF8_CORPORA:
            data, decoded = corpus(name, args.size)
            path = os.path.join(work, name + "-lf.txt")
            with open(path, "wb") as f:
                f.write(data)
            expected = {"lf": decoded, "crlf": decoded.replace(b"\n", b"\r\n"), None: data}
            kept, left_out = [], []
            for label, command, wanted in commands(quillo, path, name):
                out = output_of(command)
                if same_text(out, expected[wanted], "quillo" in label):
                    kept.append((label, command))
                elif "quillo" in label:
                    raise SystemExit(f"{name}: {label} does not write the bytes the corpus stands for")
                else:
                    left_out.append(label + (" (not installed or failed)" if out is None else " (other bytes)"))
            high = sum(b >= 0x80 for b in data)
            escapes = data.count(b"\\u")
            print(f"\n### {name}-lf: {len(data)} bytes, {100 * high / len(data):.1f} % from 0x80, "
                  f"{escapes} \\u escapes\n")
            per_round = rounds(kept, args, work)
            print("| command | median ms | / base (lowest-highest round) | base |")
            print("|---|---|---|---|")
            for label, _ in kept:
                base = "cat into cat" if label.startswith("cat into") else "cat"
                values = sorted(r[label] / r[base] for r in per_round)
                ms = statistics.median(r[label] for r in per_round) * 1e3
                print(f"| {label} | {ms:.2f} | {statistics.median(values):.2f} ({values[0]:.2f}-{values[-1]:.2f}) "
                      f"| {base} |")
            if left_out:
                print("\nLeft out, not writing the same bytes: " + ", ".join(left_out))


if __name__ == "__main__":
    main()
