#!/usr/bin/env python3
"""Deterministic input files for the whole-process comparison.

Every corpus of CORPORA is made from a fixed seed, so the same name and size
give the same bytes on every run (compare.py prints their SHA-256). Each file
is exactly `size` bytes and ends with CR LF, so that quillo's loaded text is the
file itself and `cat FILE` writes the same number of bytes that quillo reads.
The corpora of message_corpora.py (json-ascii, html-dec, html-hex) are real
translated text from the machine's gettext catalogues, also `size` bytes in
CR LF lines.

Every corpus NAME has a twin NAME-lf: the same text with each CR LF as LF, so
one byte shorter a line. quillo's loaded text, and so its output, is the same
for both, since the loader ends every line with CR LF; `cat` writes one byte
less a line for the twin.

    corpora.py DIR [SIZE] [NAME ...]   writes DIR/<name>.txt for each NAME
                                       (default: those of CORPORA; "all":
                                       every corpus and every LF twin)
"""

import collections
import os
import random
import sys

import message_corpora

MIB = 1024 * 1024

WORDS = (
    "the of and to in is that for it as was with be by on not he this are or his from at which "
    "but have an had they you were their one all we can her has there been if more when will "
    "would who so no letter window harbour evening quietly number river garden morning between "
    "table sentence encoder pattern station"
).split()

OPENERS = [b"\\u{", b"\\u[", b"\\x{", b"\\x[", b"U+{", b"U+[", b"&#", b"&#x", b"&#X", b"&#1"]


def prose_line(rng: random.Random, length: int) -> bytes:
    words = []
    total = -1
    capital = True
    while total < length:
        word = rng.choice(WORDS)
        if capital:
            word = word.capitalize()
        roll = rng.random()
        capital = roll < 0.08
        if capital:
            word += "."
        elif roll < 0.14:
            word += ","
        words.append(word)
        total += len(word) + 1
    return " ".join(words).encode("ascii")[:length]


def prose(rng: random.Random, size: int) -> bytes:
    lines = []
    total = 0
    while total < size:
        line = prose_line(rng, rng.randint(40, 100))
        lines.append(line)
        total += len(line) + 2
    return b"\r\n".join(lines) + b"\r\n"


def sprinkle_latin1(rng: random.Random, data: bytes, percent: int) -> bytes:
    """About `percent` % of the bytes other than CR and LF become 0x80-0xFF."""
    threshold = percent * 256 // 100
    rolls = rng.randbytes(len(data))
    values = rng.randbytes(len(data))
    return bytes(
        (v | 0x80) if r < threshold and d not in (13, 10) else d for d, r, v in zip(data, rolls, values)
    )


def code_point(rng: random.Random, astral_percent: int) -> int:
    """ASCII, two-byte, three-byte (no surrogate) or above the BMP."""
    roll = rng.randrange(100)
    if roll < astral_percent:
        return rng.randint(0x10000, 0x10FFFF)
    if roll < astral_percent + 25:
        return rng.randint(0x21, 0x7E)
    if roll < astral_percent + 50:
        return rng.randint(0xA0, 0x7FF)
    v = rng.randint(0x800, 0xFFFD - 0x800)
    return v + 0x800 if v >= 0xD800 else v


def hex_digits(rng: random.Random, value: int, width: int) -> bytes:
    text = b"%0*X" % (width, value)
    return text.lower() if rng.random() < 0.2 else text


def token_lines(rng: random.Random, size: int, token) -> bytes:
    """Lines of tokens, each line ended by CR LF once it reaches 60-120 bytes."""
    parts = []
    total = 0
    while total < size:
        length = rng.randint(60, 120)
        line = bytearray()
        while len(line) < length:
            line += token()
        parts.append(bytes(line))
        total += len(line) + 2
    return b"\r\n".join(parts) + b"\r\n"


def escape_u(rng: random.Random, size: int) -> bytes:
    def token():
        v = code_point(rng, 0)
        return b"\\u" + hex_digits(rng, v, 4) + (b" " if rng.random() < 0.12 else b"")

    return token_lines(rng, size, token)


def reference(rng: random.Random) -> bytes:
    v = code_point(rng, 10)
    if rng.random() < 0.5:
        return (b"&#x" if rng.random() < 0.9 else b"&#X") + hex_digits(rng, v, 1) + b";"
    return b"&#%d;" % v


def escape_refs(rng: random.Random, size: int) -> bytes:
    return token_lines(rng, size, lambda: reference(rng) + (b" " if rng.random() < 0.12 else b""))


REJECTED = [b"\\u12 apples", b"&#0;", b"\\u{}", b"U+{100000000}", b"\\uZZZZ", b"&#65 ;", b"\\U0041", b"&#x;"]


def mixed(rng: random.Random, size: int) -> bytes:
    def token():
        prefix = rng.choice((b"\\u", b"\\x", b"U+"))
        kind = rng.randrange(10)
        if kind < 2:
            t = sprinkle_latin1(rng, rng.choice(WORDS).encode(), 30)
        elif kind == 2:
            t = prefix + hex_digits(rng, code_point(rng, 0), 4)
        elif kind < 5:
            brace = rng.random() < 0.7
            body = hex_digits(rng, code_point(rng, 20), 1)
            t = prefix + (b"{" + body + b"}" if brace else b"[" + body + b"]")
        elif kind < 7:
            t = reference(rng)
        elif kind == 7:
            t = rng.choice(REJECTED)
        else:
            t = bytes([rng.randrange(0x80, 0x100)])
        return t + (b" " if rng.random() < 0.4 else b"")

    return token_lines(rng, size, token)


def adversarial(rng: random.Random, size: int) -> bytes:
    """One long line of openers of every kind and not one closer."""
    count = size // 2 + 8
    return b"".join(rng.choices(OPENERS, k=count))


CORPORA = {
    # name: (maker, description)
    "ascii": (lambda rng, size: prose(rng, size), "plain ASCII prose, lines of 40-100 bytes, CR LF"),
    "latin1": (
        lambda rng, size: sprinkle_latin1(rng, prose(rng, size), 31),
        "the same prose with about 30 % of its bytes 0x80-0xFF",
    ),
    "mixed": (mixed, "every escape form (some rejected), prose words, Latin-1 bytes"),
    "esc-u": (escape_u, "\\uXXXX back to back, a blank now and then, CR LF lines"),
    "esc-ref": (escape_refs, "&#x...; and &#...; back to back, CR LF lines"),
    "adversarial": (adversarial, "one line of \\u{ \\u[ \\x{ \\x[ U+{ U+[ &# &#x &#X &#1, no closer"),
}


def synthetic_corpus(name: str, size: int) -> bytes:
    """Exactly `size` bytes of corpus `name` of CORPORA, ending with CR LF."""
    seed = int.from_bytes(name.encode(), "big") ^ 0x5155494C4C4F
    data = CORPORA[name][0](random.Random(seed), size + 256)
    cut = bytearray(data[: size - 2])
    if cut.endswith(b"\r"):
        cut[-1] = 0x20  # keep the file's last line end a single CR LF
    return bytes(cut) + b"\r\n"


LF_SUFFIX = "-lf"
BASE_NAMES = list(CORPORA) + list(message_corpora.CORPORA)
# Each corpus followed by its LF twin.
NAMES = [name for base in BASE_NAMES for name in (base, base + LF_SUFFIX)]

# data: the file's bytes. decoded: for a message corpus, the UTF-8 its escapes
# stand for in CR LF lines (what quillo writes), else None. source: for a
# message corpus, the catalogues and messages it was made of, else None.
Corpus = collections.namedtuple("Corpus", "data decoded source")
MissingCatalogues = message_corpora.MissingCatalogues


def crlf_twin(name: str):
    """The CR LF corpus whose LF twin `name` is, or None."""
    return name[: -len(LF_SUFFIX)] if name.endswith(LF_SUFFIX) else None


# Those of UTF-8 text, which quillo reads with charset=utf8 (bench/utf8.py
# times them), and the others, read by default, as they were made to be.
UTF8_NAMES = [name for name in NAMES if (crlf_twin(name) or name) in message_corpora.UTF8_CORPORA]
DEFAULT_CHARSET_NAMES = [name for name in NAMES if name not in UTF8_NAMES]


def describe(name: str) -> str:
    twin = crlf_twin(name)
    if twin:
        return f"{twin} with LF instead of CR LF"
    return CORPORA[name][1] if name in CORPORA else message_corpora.CORPORA[name][0]


def build_corpus(name: str, size: int) -> Corpus:
    """Corpus `name` of NAMES: `size` bytes ending with CR LF, or the LF twin
    of such a corpus."""
    twin = crlf_twin(name)
    if twin:
        corpus = build_corpus(twin, size)
        data = corpus.data.replace(b"\r\n", b"\n")
        if b"\r" in data:
            # A lone CR would end a line of its own: the twins would differ.
            raise ValueError(f"{twin} holds a CR that is not part of a CR LF")
        return corpus._replace(data=data)
    if name in message_corpora.CORPORA:
        return Corpus(*message_corpora.make(name, size))
    return Corpus(synthetic_corpus(name, size), None, None)


def make_corpus(name: str, size: int) -> bytes:
    """The bytes of corpus `name` of NAMES (see build_corpus)."""
    return build_corpus(name, size).data


def main(argv) -> int:
    if len(argv) < 2 or argv[1].startswith("-"):
        # Also for -h and --help, which would otherwise become a folder name.
        print(__doc__, file=sys.stderr)
        return 0 if argv[1:2] in (["-h"], ["--help"]) else 2
    size = int(argv[2]) if len(argv) >= 3 else 8 * MIB
    names = argv[3:] or list(CORPORA)
    if names == ["all"]:
        names = list(NAMES)
    unknown = [name for name in names if name not in NAMES]
    if unknown:
        print(f"unknown corpus {', '.join(unknown)}; known: {', '.join(NAMES)}", file=sys.stderr)
        return 2
    os.makedirs(argv[1], exist_ok=True)
    for name in names:
        try:
            corpus = build_corpus(name, size)
        except MissingCatalogues as missing:
            print(missing, file=sys.stderr)
            return 1
        with open(os.path.join(argv[1], f"{name}.txt"), "wb") as f:
            f.write(corpus.data)
        if corpus.source:
            print(f"{name}: {message_corpora.summary(corpus.source)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
