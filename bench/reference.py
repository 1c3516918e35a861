#!/usr/bin/env python3
"""A deliberately simple second implementation of what `quillo @FILE` writes.

It shares no code with quillo and is written for checking, not for speed:
the loader (cut at the first NUL, every line ended by CR LF) and the scan for
the escapes \\uXXXX, \\u{...}, \\u[...] (also with \\x and U+), &#x...; and
&#...;, with bytes 0x80-0xFF taken as ISO-8859-1. Code points from 0x200000 on
take the five- and six-byte forms of the original 31-bit UTF-8.

    reference.py [-h] FILE      writes the expected output of quillo [-h] @FILE
    reference.py --self-check   runs the table of known cases
"""

import bisect
import re
import sys

HEX_DIGITS = b"0123456789abcdefABCDEF"
PREFIX_FIRST_BYTE = re.compile(rb"[\\U&]")
LINE_END = re.compile(rb"\r\n|\r|\n")


def load(raw: bytes) -> bytes:
    """The text the loader makes of a file's bytes."""
    nul = raw.find(b"\0")
    if nul >= 0:
        raw = raw[:nul]
    if not raw:
        return b""
    lines = LINE_END.split(raw)
    if raw.endswith((b"\r", b"\n")):
        lines.pop()  # no empty line after the last line end
    return b"".join(line + b"\r\n" for line in lines)


def hex_digits_value(digits: bytes):
    """Unsigned value of hex digits (at most 8 significant), or None."""
    if not digits:
        return None
    value = 0
    for c in digits:
        if c not in HEX_DIGITS:
            return None
        if value > 0x0FFFFFFF:
            return None
        value = value * 16 + int(chr(c), 16)
    return value


def signed32(value: int) -> int:
    value &= 0xFFFFFFFF
    return value - (1 << 32) if value >= (1 << 31) else value


def hex_rule(body: bytes) -> int:
    value = hex_digits_value(body)
    return -1 if value is None else signed32(value)


def decimal_number(text: bytes) -> int:
    """N of a decimal reference's text, 0 when the text is not a number."""
    i = 0
    while i < len(text) and text[i] == 0x20:
        i += 1
    negative = False
    if i < len(text) and text[i] in b"+-":
        negative = text[i] == ord("-")
        i += 1
    rest = text[i:]
    if rest[:1] in (b"$", b"x", b"X"):
        value = hex_digits_value(rest[1:])
    elif rest[:2] in (b"0x", b"0X"):
        value = hex_digits_value(rest[2:])
    else:
        if not rest or any(c not in b"0123456789" for c in rest):
            return 0
        value = 0
        for c in rest:
            if value > 214748364:
                return 0
            value = value * 10 + (c - 48)
        if value > (2147483648 if negative else 2147483647):
            return 0
    if value is None:
        return 0
    return signed32(-value if negative else value)


def decimal_body(text: bytes) -> bytes:
    """The hex body that stands for a decimal reference's text."""
    n = decimal_number(text)
    return (b"%04X" % n) if n >= 0 else (b"%08X" % (n & 0xFFFFFFFF))


def utf8(value: int) -> bytes:
    if value < 0x80:
        return bytes([value])
    for count, limit in ((2, 0x800), (3, 0x10000), (4, 0x200000), (5, 0x4000000), (6, 0x80000000)):
        if value < limit:
            break
    tail = []
    for _ in range(count - 1):
        tail.append(0x80 | (value & 0x3F))
        value >>= 6
    lead = (0xFF00 >> count) & 0xFF  # 110xxxxx, 1110xxxx, ... 1111110x
    return bytes([lead | value] + tail[::-1])


def encode(text: bytes) -> bytes:
    """The raw output of the scan of `text`."""
    n = len(text)
    closers = {c: [m.start() for m in re.finditer(re.escape(bytes([c])), text)] for c in b";}]"}

    def first_at_or_after(closer: int, start: int) -> int:
        positions = closers[closer]
        k = bisect.bisect_left(positions, start)
        return positions[k] if k < len(positions) else -1

    def read_escape(p: int):
        """(code point, position after the escape) or None when rejected."""
        c0, c1, c2 = text[p], text[p + 1], text[p + 2]
        if (c0, c1) == (ord("&"), ord("#")):
            q = first_at_or_after(ord(";"), p + 2)
            if q < 0:
                return None
            body = text[p + 3:q] if c2 in b"xX" else decimal_body(text[p + 2:q])
            end = q
        elif bytes([c0, c1]) in (b"\\u", b"\\x", b"U+"):
            if c2 in b"{[":
                q = first_at_or_after(ord("}" if c2 == ord("{") else "]"), p + 2)
                if q < 0:
                    return None
                body = text[p + 3:q]
                end = q
            else:
                body = text[p + 2:p + 6]
                end = p + 5
        else:
            return None
        value = hex_rule(body)
        return (value, end + 1) if value >= 1 else None

    out = bytearray()
    last_prefix = n - 4  # a prefix needs two more bytes after it
    p = 0
    while p < n:
        m = PREFIX_FIRST_BYTE.search(text, p, max(p, last_prefix + 1))
        stop = m.start() if m else n
        out += text[p:stop].decode("latin-1").encode("utf-8")
        if stop >= n:
            break
        escape = read_escape(stop)
        if escape:
            out += utf8(escape[0])
            p = escape[1]
        else:
            out += text[stop:stop + 1].decode("latin-1").encode("utf-8")
            p = stop + 1
    return bytes(out)


def hex_pairs(data: bytes) -> bytes:
    return (data.hex(" ").upper() + " ").encode() if data else b""


def expected_output(file_bytes: bytes, hex_output: bool = False) -> bytes:
    """What `quillo [-h] @FILE` writes for a file whose loaded text is not empty."""
    text = load(file_bytes)
    if not text:
        raise ValueError("an empty text makes quillo show its help instead")
    out = encode(text)
    return hex_pairs(out) if hex_output else out


# Input, expected raw output (hex); None: the input comes out unchanged.
SCAN_CASES = [
    (rb"TEST\u263A-\u{41}\x{42}U+{43}&#x44;&#69;", "54 45 53 54 E2 98 BA 2D 41 42 43 44 45"),
    (rb"\u25A0", "E2 96 A0"),
    (rb"U+0041", "41"),
    (rb"\x{5D0}", "D7 90"),
    (rb"U+{12345}", "F0 92 8D 85"),
    (rb"\u[263A]", "E2 98 BA"),
    (rb"&#x5408;", "E5 90 88"),
    (rb"&#21512;", "E5 90 88"),
    (rb"&#X41;", "41"),
    (rb"\u12345", "E1 88 B4 35"),
    (rb"\u0041BC", "41 42 43"),
    (rb"\u12", "12"),
    (rb"\u1", None),
    (rb"ab\u4", None),
    (rb"&#1;", "01"),
    (rb"\u{}", None),
    (rb"\uZZZZ", None),
    (rb"\uZZ", None),
    (rb"&#0;", None),
    (rb"&#x;", None),
    (rb"\u{41", None),
    (rb"&#38", None),
    (rb"U+12 apples", None),
    (rb"\u\u0041", "5C 75 41"),
    (rb"\u{\u0041}", "5C 75 7B 41 7D"),
    (rb"u+0041", None),
    (rb"\U0041", None),
    (rb"\u{000000041}", "41"),
    (rb"U+{100000000}", None),
    (rb"U+{80000000}", None),
    (rb"U+{7FFFFFFF}", "FD BF BF BF BF BF"),
    (rb"U+{110000}", "F4 90 80 80"),
    (rb"U+{1FFFFF}", "F7 BF BF BF"),
    (rb"U+{200000}", "F8 88 80 80 80"),
    (rb"U+{3FFFFFF}", "FB BF BF BF BF"),
    (rb"U+{4000000}", "FC 84 80 80 80 80"),
    (rb"\uD800", "ED A0 80"),
    (rb"\u{7F}", "7F"),
    (rb"\u{80}", "C2 80"),
    (rb"\u{7FF}", "DF BF"),
    (rb"\u{800}", "E0 A0 80"),
    (rb"\u{FFFF}", "EF BF BF"),
    (rb"\u{10000}", "F0 90 80 80"),
    (rb"\u{fffd}", "EF BF BD"),
    (rb"U+{ 41}", None),
    (rb"\u{+41}", None),
    (rb"&# 65;", "41"),
    (rb"&#+65;", "41"),
    (rb"&#0065;", "41"),
    (rb"&#$41;", "41"),
    (rb"&#0x41;", "41"),
    (rb"&#65 ;", None),
    (rb"&#-65;", None),
    (rb"&#-$FFFFFFFF;", "01"),
    (rb"&#2147483647;", "FD BF BF BF BF BF"),
    (rb"&#2147483648;", None),
    (rb"&#x{41};", None),
    (rb"\u{41}}", "41 7D"),
    (rb"&#128512;", "F0 9F 98 80"),
    (rb"\u0000", None),
    (b"\xe9\x80\xff", "C3 A9 C2 80 C3 BF"),
]

# File bytes, loaded text.
LOAD_CASES = [
    (b"abc", b"abc\r\n"),
    (b"a\nb", b"a\r\nb\r\n"),
    (b"a\rb", b"a\r\nb\r\n"),
    (b"a\r\nb\r\n", b"a\r\nb\r\n"),
    (b"a\n\rb", b"a\r\n\r\nb\r\n"),
    (b"\r\r\n", b"\r\n\r\n"),
    (b"A\0B", b"A\r\n"),
    (b"\0abc", b""),
    (b"\r\n", b"\r\n"),
    (b"\xff\xfeA\0", b"\xff\xfeA\r\n"),
]


def self_check() -> bool:
    ok = True
    for text, expected in SCAN_CASES:
        want = text if expected is None else bytes.fromhex(expected)
        got = encode(text)
        if got != want:
            print(f"scan {text!r}: got {got.hex(' ')}, want {want.hex(' ')}", file=sys.stderr)
            ok = False
    for raw, want in LOAD_CASES:
        got = load(raw)
        if got != want:
            print(f"load {raw!r}: got {got!r}, want {want!r}", file=sys.stderr)
            ok = False
    got = expected_output(b"A\xe9", hex_output=True)
    if got != b"41 C3 A9 0D 0A ":
        print(f"hex A\\xe9: got {got!r}", file=sys.stderr)
        ok = False
    return ok


def main(argv) -> int:
    if argv[1:] == ["--self-check"]:
        if self_check():
            print("reference: known cases all right")
            return 0
        return 1
    hex_output = len(argv) == 3 and argv[1] == "-h"
    if len(argv) != 2 + hex_output:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[-1], "rb") as f:
        sys.stdout.buffer.write(expected_output(f.read(), hex_output))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
