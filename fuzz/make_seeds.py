#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Each file is named after the SHA-1 of its bytes, so running this again only
adds what is new. Inputs found by fuzzing are kept beside these."""
import hashlib
import os

ESCAPES = [
    rb"TEST\u263A-\u{41}\x{42}U+{43}&#x44;&#69;", rb"\u25A0", rb"U+0041", rb"\x{5D0}", rb"U+{12345}",
    rb"\u[263A]", rb"\x[5D0]", rb"&#x5408;", rb"&#21512;", rb"&#X41;", rb"\u12345", rb"\u0041BC", rb"\u12",
    rb"\u1", rb"ab\u4", rb"&#1;", rb"\u{}", rb"\uZZZZ", rb"\uZZ", rb"&#0;", rb"&#x;", rb"\u{41", rb"&#38",
    rb"U+12 apples", rb"\u\u0041", rb"\u{\u0041}", rb"u+0041", rb"\U0041", rb"\u{000000041}", rb"U+{100000000}",
    rb"U+{80000000}", rb"U+{7FFFFFFF}", rb"U+{110000}", rb"U+{200000}", rb"U+{3FFFFFF}", rb"U+{4000000}",
    rb"\uD800", rb"\u{7F}", rb"\u{80}", rb"\u{7FF}", rb"\u{800}", rb"\u{FFFF}", rb"\u{10000}", rb"\u{fffd}",
    rb"U+{ 41}", rb"\u{+41}", rb"&# 65;", rb"&#+65;", rb"&#0065;", rb"&#$41;", rb"&#0x41;", rb"&#65 ;",
    rb"&#-65;", rb"&#2147483647;", rb"&#2147483648;", rb"&#x{41};", rb"\u{41}}", rb"&#128512;", rb"\u0000",
    rb"&#-$FFFFFFFF;", rb"&# X41;", rb"\x[41]\x[42]]", rb"&#;&#x41;", rb"\u{41;}&#1}",
    b"\xe9\x80\xff A\\u00e9 caf\xe9", b"\\u{" * 20, b"&#1" * 20, b"\\x[" * 20, b"U+{" * 20, b"&#x" * 20,
    b"&#" * 20, b"abc\r\ndef\n\\u{1F600}\r", b"x" * 100 + b"\\u263A" + b"\xe9" * 50,
]
# Runs of escapes that the vector paths take several at a time or a word at a
# time, with text between them, one stopped by a rejected escape, and one
# ending the text; blocks of bytes from 0x80 and ASCII mixed.
RUNS = [
    rb"\u263A\u00E9\u0041\uFFFD\u0800\u263A\u00E9\u0041\uFFFD" + b" tail",
    rb"\u263A \u00E9 \u0041 \uFFFD" + b"\r\n" + rb"\u0800\u263A" + b"\xe9" + rb"\u00E9\u0041",
    rb"\u0041\u0042\u0043\u0000\u0044\u0045\u0046\u0047\u0048" + b" tail",
    rb"&#x5408;&#21512;&#X1F600;&#65;&#x41;&#1114111;&#x10FFFF;" + b"\xe9" + rb"&#0;&#66;",
    rb"U+{1F600}\x[5D0]\u{41}U+[263A]\x{0}\u{7FFFFFF}",
    b"p" * 13 + rb"\u0041\u0042\u0043\u0044\u0045",
    b"ab\xe9\xff\x80cd" * 6 + rb"\u00e9",
    # Plain escapes at uneven distances, long enough to be read a window of
    # 32 positions at a time, one with a reference in the middle.
    rb"\u263A \u00e9\u0041" + b"\r\n" + rb"U+FFFF\x07FFab\u0080 \u007F\u263A\u00E9 \u0041" * 3 + b" tail",
    rb"\u263A \u00e9\u0041\u0800 \u0042" * 4 + rb"&#65;" + rb"\u263A \u00e9\u0041\u0800 \u0042" * 4,
]
# Text dense with escapes of every short form, read a window of 64 bytes at
# a time (given a buffer of at least a window's output): gaps of every kind
# between them, escapes that the general step must decide, long forms, and
# openers without a body.
WINDOWS = [
    (rb"&#21512;&#x5408; &#X1F600;" + b"\r\n" + rb"U+{1F600}\x[5D0]&#65;" + b"\xe9" + rb"\u263A&#1114111;") * 6,
    (rb"&#65;&#0;&#66 ;&# 67;&#x;&#00000068;\u{0}\u{41]" + b"abc\n") * 6,
    (rb"&#xFFFFFFF;&#1234567;" + b"a gap longer than one block of sixteen" + rb"&#x41;") * 4,
    (rb"\u{" + rb"&#1" + rb" \x[" + rb"&#x" + rb"U+[") * 30,
]
# Surrogate pairs as JSON writes them, and the cases around a pair: high, high
# and low; low then high; a high surrogate before a letter and at the end;
# pairs in two forms; the bytes of a surrogate's UTF-8 as text.
SURROGATES = [
    rb'{"msg": "caf\u00e9 \ud83d\ude00 \ud834\udd1e"}', rb"\ud83d\ud83d\ude00", rb"\ude00\ud83d",
    rb"\ud83dx\ude00", rb"ab\ud83d", rb"\ud83d&#xDE00;&#55357;&#56832;U+{D83D}\x[DE00]",
    b"\xed\xa0\xbd\xed\xb8\x80" + rb"\uDBFF\uDFFF\uD800\uDC00",
    b"p" * 27 + rb"\ud83d\ude00\ud83d\ude00 \ud83d" * 4,
]
DECIMALS = [
    b"65", b" 65", b"+65", b"-65", b"0065", b"$41", b"0x41", b"0X41", b"x41", b"X41", b"65 ", b"2147483647",
    b"2147483648", b"-2147483648", b"-2147483649", b"214748364", b"2147483650", b"21512", b"128512", b"", b"-",
    b"+", b"$", b"0x", b"- 65", b"+-65", b"-$FFFFFFFF", b"$100000000", b"$0000000041", b"-x80000000", b"   1",
    b"1e3",
]
HEXES = [
    b"", b"0", b"1F", b"1f", b"001F", b"7FFFFFFF", b"80000000", b"FFFFFFFF", b"00000000FFFFFFFF", b"100000000",
    b" 1F", b"1F ", b"-1", b"$1F", b"0x1F", b"G", b"fffd", b"10FFFF", b"200000", b"0FFFFFFF0", b"0FFFFFFF",
]
FILES = [
    b"", b"\x00abc", b"\r\n", b"abc", b"a\nb", b"a\rb", b"a\r\nb\r\n", b"a\n\rb", b"A\x00B", b"\xef\xbb\xbfx",
    b"\xff\xfe\x41\x00", b"\r\r\n", b"\n\n", b"\r", b"\n", b"a \t\x1a", b"line1\nline2\r\nline3\rline4",
    b"\r\n\r\n\n\r\r",
]
COMMAND_LINES = [
    b"prog a b", b'prog  "a b"  c', b'prog a"b c"d', b'prog "" a', b'prog "" "" a', b'prog ""a', b'prog a""b',
    b'prog a ""', b'prog a "', b'prog "a', b'prog "a b', b"prog a\tb\x01c\x1fd", b'prog "a\x01b"',
    b'prog a\\b "c\\"', b"prog 'a b'", b'prog """a"', b'prog """"', b'prog """ a"',
    b'"C:\\Program Files\\q.exe" -h \\u263A', b"", b"prog", b"prog a\x00b c", b"prog \xe9\xa0 b",
    b'prog \x81" b', b'prog "\x81"" b"', b"prog a \x81", b'prog "  x  " \'y\' @file', b'q -q "@ name" "1+1=2"',
]
# (character, start from 1, case-insensitive, text)
SEARCHES = [
    (b"c", 4, 0, b"abcabc"), (b"c", 3, 0, b"abc"), (b"a", 2, 0, b"abc"), (b"a", 4, 0, b"abc"), (b"a", 1, 0, b""),
    (b"y", 1, 1, b"xYz"), (b"A", 1, 1, b"abc"), (b"}", 3, 1, b"{41}{42}"), (b"\xe9", 1, 1, b"ab\xc9"),
    (b"\xff", 1, 1, b"a\x9f"), (b"\x9a", 1, 1, b"\x8a"),
]


def write(target, inputs):
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for data in inputs:
        with open(os.path.join(folder, hashlib.sha1(data).hexdigest()[:16]), "wb") as out:
            out.write(data)


# The targets that take configuration bytes in front of the text get varied ones.
# Each escape also inside longer text, at every offset within a 16-byte block,
# where the vector paths look at it.
PADDED = [b"p" * (i % 17) + e + b" tail text of some length" for i, e in enumerate(ESCAPES)]
write("fuzz_scan", [bytes([i * 53 % 256]) + e for i, e in enumerate(ESCAPES + PADDED)] + [b"\x00", b"\xff"])
write("fuzz_scan", [bytes([i * 61 % 256]) + e for i, e in enumerate(RUNS)])
write("fuzz_scan", [bytes([i * 67 % 256]) + e for i, e in enumerate(SURROGATES)])
write("fuzz_scan", [bytes([150 + 25 * i]) + e for i, e in enumerate(WINDOWS)])
write("fuzz_hex_rendering", [bytes([i * 29 % 256, i % 4]) + e for i, e in enumerate(ESCAPES)])
write("fuzz_hex_rendering", [bytes([i * 31 % 256, i % 4]) + e for i, e in enumerate(RUNS)])
write("fuzz_latin1", [bytes([i * 71 % 256]) + e for i, e in enumerate(ESCAPES)] + [bytes([7]) + bytes(range(256))])
write("fuzz_hex_to_int", HEXES)
write("fuzz_decimal", DECIMALS)
write("fuzz_find_char", [c + bytes([(s - 1) | (0x80 if nc else 0)]) + t for c, s, nc, t in SEARCHES])
write("fuzz_command_line", COMMAND_LINES)
write("fuzz_line_join", FILES + [bytes([40 + i]) + e for i, e in enumerate(WINDOWS)])
write("fuzz_escape_map", [bytes([i % 4]) + e for i, e in enumerate(ESCAPES + SURROGATES + RUNS + FILES)])
# The other direction: each form, both charsets, raw and hex, whole and in
# pieces of one to three bytes, and a file's lines.
ESCAPE_TEXTS = ESCAPES + [b"Zo\xc3\xab \\u0041 \xf0\x9f\x98\x80 & \xc3\xa9", b"\xe9\xff\x80\xf0\x9f\xed\xa0\x80",
                          b"a\r\nb\nc\rd\x00e\\u0041"]
write("fuzz_escape_forms", [bytes([i % 64, 0, 3, 1, 2, 3]) + e for i, e in enumerate(ESCAPE_TEXTS)])
# The map of the escapes written, in each form, of both charsets.
write("fuzz_escape_map", [bytes([(i * 8 + 8) % 48 | i % 8]) + e for i, e in enumerate(ESCAPE_TEXTS)])
