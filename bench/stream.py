#!/usr/bin/env python3
"""quillo as a Unix filter: `quillo -q input=stream @-` on a pipe, beside cat and the peers.

For every corpus of corpora.py (CR LF and LF twin), `--size` bytes (default
256 MiB): the corpus made at 8 MiB (1 MiB when the size is no multiple of
8 MiB) and repeated, written once in one piece into a temporary folder,
flushed, and read back once, so that its pages are in the page cache as the
pages of a file a user has just used are; the report says how much of it
fincore found resident. Then:

1. quillo's whole output on the pipe is compared, as it comes, with
   reference.encode of one corpus repeated: the bytes taken as one text, line
   ends as they are, no line joining. The reference is a separate, slow
   implementation, so it runs on one corpus, not on the repeated file; a cut
   after the corpus's last LF changes nothing (no accepted escape holds an
   LF). On a message corpus the reference's output must also be the text its
   escapes were made from. Each peer is checked the same way, first on one
   corpus, then on the whole stream; one whose output differs, or that fails,
   is reported as such and not timed.
2. Interleaved rounds: every round runs once each of
       cat FILE | quillo -q input=stream @- | cat > /dev/null
       cat FILE | cat | cat > /dev/null
       cat FILE | PEER | cat > /dev/null      for each peer kept
   in an order that turns from round to round. Times are medians; a ratio is
   the median of the per-round ratios, with the lowest and highest round.
   The middle stage runs under /usr/bin/time, which reports its peak
   resident set (ru_maxrss of wait4; see pipeline() for why not this
   script's own wait4) and adds the same fork to every pipeline.

Then quillo's peak memory once on a generated stream of `--big` bytes (default
16 times --size: 4 GiB), escape-dense lines from `yes` cut by `head -c` and
piped in, its output compared as it comes; and `--parallel-size` bytes
(default twice --size: 512 MiB) of one corpus through
`parallel --pipe --block 16M -k quillo -q input=stream @-` and through one
quillo: the same bytes (SHA-256 of each, and the reference), then both timed
in interleaved rounds with the cat pipe. Prints a markdown table, the
processor, the load average before and after, and the CPU time that other
processes took during the run.

    bench/stream.py --quillo build/bench-release/quillo [--size 256M] [--rounds 5] [--corpora esc-u,esc-u-lf]
                    [--peers LIST|none] [--big 4G] [--parallel-size 512M] [--parallel-corpus mixed]
                    [--block 16M] [--work DIR] [--report FILE]
    bench/stream.py --quillo build/bench-release/quillo --size 16M --rounds 2     # a quick check
"""

import argparse
import datetime
import hashlib
import os
import re
import resource
import shlex
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpora  # noqa: E402
import reference  # noqa: E402
from compare import WIDE_SPREAD, first_difference, log, peer_commands, round_ratio  # noqa: E402

MIB = 1024 * 1024
READ = 1 << 20  # the most one read of an output takes
STDIN = "/dev/stdin"  # what compare.py's peers open in place of a file

# Peers beside compare.py's (iconv, Python, Perl), with the corpora whose
# escapes they are meant to decode. uconv takes its input as ISO-8859-1, as
# quillo does; its Hex-Any reads \uXXXX, \x{...}, &#x...; and &#...; among
# others. ascii2uni takes one kind of escape a run (-a U \uXXXX, D &#NNN;,
# H &#xHHH;, Y both references and named entities) and passes bytes from
# 0x80 on as they are, so no corpus with such bytes is its.
UCONV = "uconv -x Hex-Any"
ASCII2UNI = "ascii2uni"
UCONV_CORPORA = {"mixed", "esc-u", "esc-ref", "json-ascii", "html-dec", "html-hex"}
ASCII2UNI_FORMAT = {"esc-u": "U", "json-ascii": "U", "esc-ref": "Y", "html-dec": "D", "html-hex": "H"}
PEERS = ["iconv", "python re.sub", "python unicode_escape", "perl s///ge", UCONV, ASCII2UNI]

# One line of the generated stream (yes adds the LF): a surrogate pair, single
# escapes of each length, references, braces and brackets, a rejected escape,
# a byte from 0x80, a CR before the LF.
BIG_LINE = (b"\\ud83d\\ude00 \\u263A\\u00e9 &#x5408;&#21512;&#X41; U+{1F600}\\x[5D0]\\u{41} {x} [y]"
            b" \\u12 apples caf\xe9\r")


def parse_size(text: str) -> int:
    m = re.fullmatch(r"(\d+)([KMG]?)i?B?", text.strip(), re.IGNORECASE)
    if not m:
        raise argparse.ArgumentTypeError(f"not a size: {text} (say 16M, 256M, 4G or a number of bytes)")
    return int(m[1]) << {"": 0, "K": 10, "M": 20, "G": 30}[m[2].upper()]


def size_text(size: int) -> str:
    for shift, unit in ((30, "GiB"), (20, "MiB"), (10, "KiB")):
        if size >= 1 << shift and size % (1 << shift) == 0:
            return f"{size >> shift} {unit}"
    return f"{size} bytes"


def unit_size(size: int) -> int:
    """The size of the corpus that is repeated to make `size` bytes."""
    for unit in (8 * MIB, MIB):
        if size % unit == 0:
            return unit
    raise SystemExit(f"{size} bytes: the size must be a multiple of 1 MiB")


class Expected:
    """Compares a stream, as it comes, with `unit` repeated `count` times;
    keeps the first difference and, when asked, the stream's SHA-256."""

    def __init__(self, unit: bytes, count: int, hashed: bool = True):
        self.unit, self.total = unit, len(unit) * count
        # `unit` repeated past READ bytes from any offset within it.
        self.period = unit * (1 + (READ + len(unit) - 1) // len(unit)) if unit else b""
        self.position, self.difference = 0, None
        self.sha256 = hashlib.sha256() if hashed else None

    def feed(self, chunk: bytes) -> None:
        if self.sha256:
            self.sha256.update(chunk)
        if self.difference is None:
            n = min(len(chunk), self.total - self.position)
            offset = self.position % len(self.unit) if self.unit else 0
            want = self.period[offset:offset + n]
            if chunk[:n] != want:
                at = first_difference(chunk, want)
                self.difference = (f"first difference at output byte {self.position + at}\n"
                                   f"  got : {chunk[max(0, at - 16):at + 16].hex(' ')}\n"
                                   f"  want: {want[max(0, at - 16):at + 16].hex(' ')}")
            elif n < len(chunk):
                self.difference = f"the output goes on past the {self.total} bytes expected"
        self.position += len(chunk)

    def read_all(self, pipe) -> None:
        while chunk := os.read(pipe.fileno(), READ):
            self.feed(chunk)

    def verdict(self):
        """None when the stream was all of the expected bytes, else what differs."""
        if self.difference is None and self.position < self.total:
            return f"the output ends at byte {self.position} of the {self.total} expected"
        return self.difference

    def digest(self) -> str:
        return self.sha256.hexdigest()


def pipeline(stages, work: str, reader=None, stderr=None, watched=1):
    """Runs `stages` (argument lists) as a pipeline, the first reading nothing
    and the last writing to /dev/null, or to `reader`, a function given the
    pipe. Stage `watched` runs under /usr/bin/time, for its peak resident set
    and CPU time, and writes its standard error to `stderr` (a file); the
    others write theirs to /dev/null. Returns the wall time in seconds from the
    first start to the last exit, each stage's exit code, and the watched
    stage's peak resident set in KiB and CPU seconds.

    Not os.wait4: a child of this script starts with this script's memory, and
    Linux keeps that high-water mark through exec, so ru_maxrss would be at
    least the script's own resident set. GNU time forks the program from a
    process of its own of about 1 MiB and reads wait4 of that child."""
    measured = os.path.join(work, "time.out")
    processes, previous = [], subprocess.DEVNULL
    started = time.perf_counter()
    try:
        for i, argv in enumerate(stages):
            last = i == len(stages) - 1
            out = (subprocess.PIPE if reader else subprocess.DEVNULL) if last else subprocess.PIPE
            err = subprocess.DEVNULL
            if i == watched:
                argv = ["/usr/bin/time", "-f", "%M %U %S", "-o", measured] + argv
                err = stderr or err
            processes.append(subprocess.Popen(argv, stdin=previous, stdout=out, stderr=err))
            if previous is not subprocess.DEVNULL:
                previous.close()  # the next stage holds the only reading end: it gets EOF and SIGPIPE
            previous = processes[-1].stdout
        if reader:
            reader(previous)
            previous.close()
    finally:
        codes = [process.wait() for process in processes]
    seconds = time.perf_counter() - started
    with open(measured) as f:
        # The last line; one before it tells of a failure.
        peak, user, system = f.read().split("\n")[-2].split()
    return seconds, codes, int(peak), float(user) + float(system)


def check_pipeline(stages, expected: Expected, what: str, work: str, watched=1, generator=False):
    """Runs the pipeline into `expected`; returns None when it wrote the
    expected bytes and every stage exited with 0, else what went wrong; and
    the watched stage's peak resident set (KiB) and CPU seconds. A
    `generator` first stage that never ends on its own may end by SIGPIPE."""
    stderr_path = os.path.join(work, "stage.err")
    with open(stderr_path, "wb") as err:
        _, codes, peak, cpu = pipeline(stages, work, reader=expected.read_all, stderr=err, watched=watched)
    if generator and codes[0] == -signal.SIGPIPE:
        codes[0] = 0
    if any(codes):
        with open(stderr_path, "rb") as err:
            tail = err.read()[-300:]
        return f"{what}: exit codes {codes}, standard error {tail!r}", peak, cpu
    wrong = expected.verdict()
    return (f"{what}: {wrong}" if wrong else None), peak, cpu


def timed_rounds(commands, rounds: int, work: str) -> dict:
    """Times (name, stages) in `rounds` rounds, each command once a round in
    an order that turns from round to round. For each name: every time, the
    round medians (compare.round_ratio reads them), the median, and the peak
    resident set of the middle stage in KiB."""
    times = {name: {"times": [], "rss_kib": []} for name, _ in commands}
    for number in range(rounds):
        shift = number % len(commands)
        for name, stages in commands[shift:] + commands[:shift]:
            seconds, codes, peak, _ = pipeline(stages, work)
            if any(codes):
                raise SystemExit(f"{name}: exit codes {codes} in round {number + 1}")
            times[name]["times"].append(seconds)
            times[name]["rss_kib"].append(peak)
    for t in times.values():
        t["round_medians"] = t["times"]  # one run a round
        t["median"] = statistics.median(t["times"])
    return times


def joined_pairs(data: bytes):
    """`data` with each high surrogate followed by a low one (three bytes
    each, as quillo writes them) joined into one character, or None."""
    try:
        text = data.decode("utf-8", "surrogatepass")
    except UnicodeDecodeError:
        return None
    joined = re.sub("[\ud800-\udbff][\udc00-\udfff]",
                    lambda m: chr(0x10000 + ((ord(m[0][0]) - 0xD800) << 10) + ord(m[0][1]) - 0xDC00), text)
    return joined.encode("utf-8", "surrogatepass")


def peers_for(name: str, wanted) -> dict:
    """{peer: shell command reading standard input} for corpus `name`."""
    base = corpora.crlf_twin(name) or name
    found = {peer: template.replace("{f}", STDIN) for peer, template in peer_commands(base)}
    if base in UCONV_CORPORA:
        found[UCONV] = "uconv -f ISO-8859-1 -t UTF-8 -x Hex-Any"
    if base in ASCII2UNI_FORMAT:
        found[ASCII2UNI] = f"ascii2uni -q -a {ASCII2UNI_FORMAT[base]}"
    return {peer: command for peer, command in found.items() if peer in wanted}


def check_peer(peer, command, data, want_unit, path, count, work):
    """'same' when the peer writes quillo's bytes on one corpus and on the
    whole file, else what it does instead; and its peak resident set (KiB)
    on one corpus."""
    program = shlex.split(command)[0]
    if not shutil.which(program):
        return f"not installed ({program})", None
    measured = os.path.join(work, "time.out")
    done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", measured, "sh", "-c", "exec " + command], input=data,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    with open(measured) as f:
        peak = int(f.read().split("\n")[-2])
    if done.returncode != 0:
        reason = done.stderr.strip().splitlines()[-1:] or [b""]
        return f"fails (exit {done.returncode}: {reason[0][:120].decode(errors='replace')})", peak
    if done.stdout != want_unit:
        at = first_difference(done.stdout, want_unit)
        why = ""
        if joined_pairs(want_unit) == done.stdout:
            why = "it joins surrogate pairs, as quillo does only with surrogates=join; "
        return (f"differs ({why}first difference at output byte {at}: {done.stdout[at:at + 12].hex(' ')}"
                f" where quillo writes {want_unit[at:at + 12].hex(' ')})"), peak
    # A peer that reads all of its input before writing grows with it; keep
    # it from taking the memory of the machine.
    available = available_kib()
    if count > 1 and peak * count > available // 2:
        return (f"left out: {peak} KiB on one corpus, so about {peak * count // 1024} MiB on the whole stream if it"
                f" grows with its input, more than half of the {available // 1024} MiB available"), peak
    stages = [["cat", path], ["sh", "-c", "exec " + command], ["cat"]]
    wrong, _, _ = check_pipeline(stages, Expected(want_unit, count, hashed=False), peer, work)
    return ("same" if wrong is None else f"right on one corpus, differs on the whole stream ({wrong})"), peak


def available_kib() -> int:
    with open("/proc/meminfo") as f:
        return int(re.search(r"MemAvailable:\s*(\d+)", f.read())[1])


def write_repeated(path: str, unit: bytes, count: int) -> None:
    """Writes the file in one piece and flushes it; reading it back once puts
    its pages in the cache as reading a file does."""
    with open(path, "wb") as f:
        for _ in range(count):
            f.write(unit)
        f.flush()
        os.fsync(f.fileno())
    subprocess.run(["cat", path], stdout=subprocess.DEVNULL, check=True)


def resident_percent(path: str):
    """Share of the file's pages in the page cache (fincore), or None."""
    if not shutil.which("fincore"):
        return None
    done = subprocess.run(["fincore", "-b", "-n", "-o", "RES,SIZE", path], capture_output=True, text=True)
    fields = done.stdout.split()
    if done.returncode != 0 or len(fields) != 2 or not int(fields[1]):
        return None
    return 100.0 * int(fields[0]) / int(fields[1])


class MachineLoad:
    """CPU time taken on the whole machine (/proc/stat) against the CPU time
    of this script and its children, between start() and stop()."""

    @staticmethod
    def _machine():
        with open("/proc/stat") as f:
            fields = [int(v) for v in f.readline().split()[1:]]
        user, nice, system, _, _, irq, softirq, steal = fields[:8]
        tick = os.sysconf("SC_CLK_TCK")
        return (user + nice + system + irq + softirq) / tick, steal / tick

    @staticmethod
    def _ours():
        return sum(u.ru_utime + u.ru_stime for u in (resource.getrusage(resource.RUSAGE_SELF),
                                                       resource.getrusage(resource.RUSAGE_CHILDREN)))

    def start(self):
        self.load_before, self.wall = os.getloadavg(), time.monotonic()
        self.busy, self.steal = self._machine()
        self.ours = self._ours()

    def stop(self):
        self.load_after = os.getloadavg()
        busy, steal = self._machine()
        self.wall = time.monotonic() - self.wall
        self.others = busy - self.busy - (self._ours() - self.ours)
        self.steal = steal - self.steal


def processor() -> str:
    try:
        with open("/proc/cpuinfo") as f:
            m = re.search(r"model name\s*:\s*(.*)", f.read())
            return m[1].strip() if m else "unknown"
    except OSError:
        return "unknown"


def filesystem(folder: str) -> str:
    done = subprocess.run(["stat", "-f", "-c", "%T", folder], capture_output=True, text=True)
    return done.stdout.strip() or "unknown"


def quillo_label(quillo: str) -> str:
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    git = ["git", "-C", repo]
    commit = subprocess.run(git + ["rev-parse", "--short", "HEAD"], capture_output=True, text=True).stdout.strip()
    changed = subprocess.run(git + ["status", "--porcelain", "--", "encoder", "app", "SrcLib", "platform"],
                             capture_output=True, text=True).stdout.strip()
    return f"{quillo} (tree at {commit}{', with uncommitted product changes' if changed else ''})"


def ms(seconds: float) -> str:
    return f"{seconds * 1000:.1f}"


def spread(r: dict) -> str:
    return f"{r['median']:.2f}x ({r['low']:.2f}-{r['high']:.2f})"


def measure_corpus(name, args, quillo_stages, work, wanted_peers):
    """Checks and times one corpus; returns what the report shows of it."""
    unit = unit_size(args.size)
    count = args.size // unit
    corpus = corpora.build_corpus(name, unit)
    data = corpus.data
    log(f"== {name}: {size_text(unit)} repeated {count} times")
    want_unit = reference.encode(data)
    notes = []
    if corpus.decoded is not None:
        decoded = corpus.decoded.replace(b"\r\n", b"\n") if corpora.crlf_twin(name) else corpus.decoded
        if want_unit != decoded:
            raise SystemExit(f"WRONG REFERENCE: on {name} it differs from the text the escapes were made from")
        log("   the reference's output is the text the escapes were made from")
    if want_unit == data:
        # Nothing in it is decoded: a program that copies its input would pass.
        notes.append(f"{name}: quillo's output is its input, so the check shows only that nothing was changed")

    path = os.path.join(work, f"{name}.txt")
    write_repeated(path, data, count)
    resident = resident_percent(path)
    wrong, _, _ = check_pipeline([["cat", path], *quillo_stages], Expected(want_unit, count, hashed=False),
                                 "quillo", work)
    if wrong:
        raise SystemExit(f"WRONG OUTPUT on {name}: {wrong}")
    log(f"   quillo's {len(want_unit) * count} bytes of output are the reference's")

    status, unit_peak = {}, {}
    commands = [("quillo", [["cat", path], *quillo_stages]), ("cat pipe", [["cat", path], ["cat"], ["cat"]])]
    for peer, command in peers_for(name, wanted_peers).items():
        status[peer], unit_peak[peer] = check_peer(peer, command, data, want_unit, path, count, work)
        log(f"   {peer}: {status[peer]}")
        if status[peer] == "same":
            commands.append((peer, [["cat", path], ["sh", "-c", "exec " + command], ["cat"]]))
    log(f"   timing {len(commands)} pipelines in {args.rounds} rounds")
    times = timed_rounds(commands, args.rounds, work)
    ratios = {peer: round_ratio(times, peer, "cat pipe") for peer, _ in commands if peer != "cat pipe"}
    for peer, r in ratios.items():
        if r["spread"] > WIDE_SPREAD:
            log(f"   WARNING: {peer} / cat pipe spreads widely from round to round ({r['low']:.2f}x to"
                f" {r['high']:.2f}x): the machine was busy")
    resident_after = resident_percent(path)
    os.remove(path)
    log(f"   quillo {ms(times['quillo']['median'])} ms, cat pipe {ms(times['cat pipe']['median'])} ms,"
        f" {spread(ratios['quillo'])}")
    result = {"times": times, "ratios": ratios, "status": status, "notes": notes, "unit_peak": unit_peak,
              "resident": (resident, resident_after)}
    if name == args.parallel_corpus:
        result["corpus"] = (data, want_unit)  # for GNU parallel, when the sizes let it use the same corpus
    return result


def measure_big(args, quillo_stages, work):
    """quillo's peak memory on a generated stream of about args.big bytes."""
    line = BIG_LINE + b"\n"
    count = args.big // len(line)
    total = count * len(line)
    log(f"== generated stream: {total} bytes, {count} lines from yes")
    expected = Expected(reference.encode(line), count, hashed=False)
    wrong, peak, cpu = check_pipeline([["yes", BIG_LINE], ["head", "-c", str(total)], *quillo_stages[:1]], expected,
                                      "quillo", work, watched=2, generator=True)
    if wrong:
        raise SystemExit(f"WRONG OUTPUT on the generated stream: {wrong}")
    log(f"   quillo's output checked, peak {peak} KiB")
    return {"bytes": total, "lines": count, "rss_kib": peak, "cpu": cpu}


def measure_parallel(args, quillo, quillo_stages, work, known):
    """One quillo against GNU parallel on args.parallel_size bytes of a corpus."""
    name = args.parallel_corpus
    unit = unit_size(args.parallel_size)
    count = args.parallel_size // unit
    if "corpus" in known.get(name, {}) and len(known[name]["corpus"][0]) == unit:
        data, want_unit = known[name]["corpus"]
    else:
        data = corpora.build_corpus(name, unit).data
        want_unit = reference.encode(data)
    log(f"== GNU parallel: {name}, {size_text(unit)} repeated {count} times")
    path = os.path.join(work, f"parallel-{name}.txt")
    write_repeated(path, data, count)
    joblog = os.path.join(work, "parallel.joblog")
    # --will-cite: no citation notice. The command is given to a shell.
    split = ["parallel", "--will-cite", "--pipe", "--block", args.block, "-k", shlex.quote(quillo), "-q",
             "input=stream", "@-"]
    logged = split[:1] + ["--joblog", joblog] + split[1:]
    digests = {}
    for what, stages in (("one quillo", [["cat", path], *quillo_stages[:1]]), ("parallel", [["cat", path], logged])):
        expected = Expected(want_unit, count)
        wrong, _, _ = check_pipeline(stages, expected, what, work)
        if wrong:
            raise SystemExit(f"WRONG OUTPUT on {name} through {what}: {wrong}")
        digests[what] = expected.digest()
    with open(joblog) as f:
        blocks = sum(1 for _ in f) - 1
    log(f"   both write the reference's bytes, sha256 {digests['one quillo']}; parallel ran {blocks} blocks")
    commands = [("one quillo", [["cat", path], *quillo_stages]),
                ("parallel", [["cat", path], split, ["cat"]]),
                ("cat pipe", [["cat", path], ["cat"], ["cat"]])]
    times = timed_rounds(commands, args.rounds, work)
    os.remove(path)
    return {"name": name, "bytes": len(data) * count, "digests": digests, "blocks": blocks, "times": times,
            "parallel / one": round_ratio(times, "parallel", "one quillo"),
            "one / cat": round_ratio(times, "one quillo", "cat pipe")}


def report(args, quillo, results, big, split, load, work_fs) -> str:
    peers = [p for p in PEERS if any(p in r["status"] for r in results.values())]
    rss_256 = max(max(r["times"]["quillo"]["rss_kib"]) for r in results.values()) if results else None
    resident = [r["resident"] for r in results.values() if None not in r["resident"]]
    if resident:
        cache = (f"page cache warm: fincore found {min(b for b, _ in resident):.0f}-{max(b for b, _ in resident):.0f} %"
                 f" of the file resident before the rounds, {min(a for _, a in resident):.0f}-"
                 f"{max(a for _, a in resident):.0f} % after them")
    else:
        cache = "page cache warm, not checked (no fincore)"
    lines = [
        "# quillo input=stream on a pipe",
        "",
        f"{datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M UTC}; {quillo_label(quillo)};"
        f" {processor()}, {os.cpu_count()} cores; load average before {' '.join(f'{v:.2f}' for v in load.load_before)},"
        f" after {' '.join(f'{v:.2f}' for v in load.load_after)}; other processes took"
        f" {load.others:.0f} s of CPU time in the {load.wall:.0f} s of the run"
        f" ({100 * load.others / load.wall:.0f} % of one core), the hypervisor {load.steal:.0f} s (steal);"
        f" {available_kib() // 1024} MiB of memory available at the end.",
        "",
        f"Each corpus made at {size_text(unit_size(args.size))} and repeated to {size_text(args.size)}, written once"
        f" in one piece into a temporary folder ({work_fs}), flushed and read back once; {cache}."
        f" {args.rounds} interleaved rounds, every pipeline once a round in an order that turns from round to"
        " round. Times are medians in ms of wall-clock time, from the first start to the last exit; a ratio is the"
        " median of the per-round ratios to the cat pipe, with the lowest and highest round. quillo:"
        " `cat FILE | quillo -q input=stream @- | cat > /dev/null`; cat pipe: `cat FILE | cat | cat > /dev/null`;"
        " a peer takes quillo's place. Before timing, quillo's whole output was compared with bench/reference.py's"
        " encoding of the bytes as they are, and each peer's with quillo's: `differs` and `fails` are not timed,"
        " `–` is a peer not meant for the corpus's escapes.",
        "",
        "| corpus | quillo / cat pipe | quillo | cat pipe | " + " | ".join(peers) + " | quillo peak KiB |",
        "|---|---|---|---|" + "---|" * len(peers) + "---|",
    ]
    for name, r in results.items():
        t = r["times"]
        cells = []
        for peer in peers:
            state = r["status"].get(peer)
            if state is None:
                cells.append("–")
            elif state == "same":
                cells.append(spread(r["ratios"][peer]))
            else:
                cells.append(state.split(" (")[0].split(",")[0].split(":")[0])
        lines.append(f"| {name} | {spread(r['ratios']['quillo'])} | {ms(t['quillo']['median'])} |"
                     f" {ms(t['cat pipe']['median'])} | " + " | ".join(cells) + f" | {max(t['quillo']['rss_kib'])} |")
    lines.append("")
    if big:
        lines.append(f"- A generated stream of {big['bytes']} bytes ({big['lines']} escape-dense lines of"
                     f" {len(BIG_LINE) + 1} bytes from `yes`, cut by `head -c`, piped in; no file), run once:"
                     f" quillo's output checked as it came, peak {big['rss_kib']} KiB"
                     + (f" (on the {size_text(args.size)} corpora: at most {rss_256} KiB)" if rss_256 else "")
                     + f", CPU {big['cpu']:.2f} s.")
    if split:
        t = split["times"]
        same = len(set(split["digests"].values())) == 1
        lines.append(
            f"- GNU parallel (`parallel --will-cite --pipe --block {args.block} -k quillo -q input=stream @-`,"
            f" {split['blocks']}"
            f" blocks, as many jobs at a time as cores) on {size_text(split['bytes'])} of {split['name']}, against one"
            f" quillo, both from `cat FILE |` to `| cat > /dev/null` (parallel holds each block's output in a"
            f" temporary file under $TMPDIR until its turn): output"
            f" {'identical' if same else 'DIFFERENT'}, sha256 {split['digests']['parallel'][:16]}… (the reference's);"
            f" one quillo {ms(t['one quillo']['median'])} ms, parallel {ms(t['parallel']['median'])} ms,"
            f" parallel / one {spread(split['parallel / one'])}; cat pipe {ms(t['cat pipe']['median'])} ms,"
            f" one / cat pipe {spread(split['one / cat'])}.")

    details = []
    for name, r in results.items():
        for peer, state in r["status"].items():
            if state == "same":
                t = r["times"][peer]
                details.append(f"| {name} | {peer} | {ms(t['median'])} | {spread(r['ratios'][peer])} |"
                               f" {t['median'] / r['times']['quillo']['median']:.2f}x | {r['unit_peak'][peer]} |"
                               f" {max(t['rss_kib'])} |")
    if details:
        unit, whole = size_text(unit_size(args.size)), size_text(args.size)
        lines += ["", f"Peers timed (their output checked equal to quillo's on the whole stream). A peak that grows"
                  f" from {unit} to {whole} is that of a peer that reads all of its input before it"
                  " writes (iconv on a pipe, compare.py's Python one-liners and Perl's -0777):", "",
                  f"| corpus | peer | ms | / cat pipe | / quillo | peak KiB, {unit} | peak KiB, {whole} |",
                  "|---|---|---|---|---|---|---|"] + details
    untimed = [f"- {name}, {peer}: {state}" for name, r in results.items() for peer, state in r["status"].items()
               if state != "same"]
    if untimed:
        lines += ["", "Peers not timed:", ""] + untimed
    notes = [note for r in results.values() for note in r["notes"]]
    wide = [f"- {name}: {what} / cat pipe from {r['low']:.2f}x to {r['high']:.2f}x"
            for name, res in results.items() for what, r in res["ratios"].items() if r["spread"] > WIDE_SPREAD]
    if notes or wide:
        lines += ["", "Notes:", ""] + [f"- {note}" for note in notes]
        if wide:
            lines += [f"- these ratios spread by more than {100 * WIDE_SPREAD:.0f} % from round to round (the machine"
                      " was busy):"] + [f"  {w}" for w in wide]
    lines.append("")
    return "\n".join(lines)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quillo", required=True, help="the quillo binary to measure (a release build)")
    parser.add_argument("--size", type=parse_size, default=256 * MIB, help="bytes of each corpus (default 256M)")
    parser.add_argument("--rounds", type=int, default=5, help="interleaved rounds (default 5)")
    parser.add_argument("--corpora", default=",".join(corpora.DEFAULT_CHARSET_NAMES), help="comma-separated corpus names")
    parser.add_argument("--peers", default=",".join(PEERS), help="comma-separated peers, or none")
    parser.add_argument("--big", type=parse_size, help="bytes of the generated stream (default 16 x --size), 0: none")
    parser.add_argument("--parallel-size", type=parse_size, help="bytes for GNU parallel (default 2 x --size), 0: none")
    parser.add_argument("--parallel-corpus", default="mixed", help="the corpus given to GNU parallel (default mixed)")
    parser.add_argument("--block", default="16M", help="parallel's --block (default 16M)")
    parser.add_argument("--work", help="folder for the temporary folder (default: the system's)")
    parser.add_argument("--report", help="also write the markdown report to this file")
    args = parser.parse_args()
    if args.size <= 0:
        parser.error("--size must be more than 0")
    args.big = 16 * args.size if args.big is None else args.big
    args.parallel_size = 2 * args.size if args.parallel_size is None else args.parallel_size
    names = [n for n in args.corpora.split(",") if n]
    unknown = [n for n in names + [args.parallel_corpus] if n not in corpora.NAMES]
    if unknown:
        parser.error(f"unknown corpus {unknown}; known: {', '.join(corpora.NAMES)}")
    wanted_peers = set() if args.peers == "none" else set(p for p in args.peers.split(",") if p)
    if wanted_peers - set(PEERS):
        parser.error(f"unknown peer {sorted(wanted_peers - set(PEERS))}; known: {', '.join(PEERS)}")
    for size in (args.size, args.parallel_size or MIB):
        unit_size(size)
    if args.parallel_size and not shutil.which("parallel"):
        parser.error("GNU parallel is not installed (apt-get install parallel), or say --parallel-size 0")
    quillo = os.path.abspath(args.quillo)
    quillo_stages = [[quillo, "-q", "input=stream", "@-"], ["cat"]]

    if not reference.self_check():
        log("the reference converter fails its own table of cases")
        return 1
    load = MachineLoad()
    load.start()
    results, big, split = {}, None, None
    with tempfile.TemporaryDirectory(prefix="quillo-stream.", dir=args.work) as work:
        work_fs = filesystem(work)
        try:
            for name in names:
                results[name] = measure_corpus(name, args, quillo_stages, work, wanted_peers)
        except corpora.MissingCatalogues as missing:
            log(missing)
            return 1
        if args.big:
            big = measure_big(args, quillo_stages, work)
        if args.parallel_size:
            split = measure_parallel(args, quillo, quillo_stages, work, results)
    load.stop()
    text = report(args, quillo, results, big, split, load, work_fs)
    log("")
    log(text)
    if args.report:
        with open(args.report, "w") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
