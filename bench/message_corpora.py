"""Corpora of real text: translated program messages as JSON and HTML.

The messages are the msgstr texts of the gettext catalogues installed under
/usr/share/locale/<language>/LC_MESSAGES/*.mo for the languages of LANGUAGES
that are there, read with gettext.GNUTranslations. Files are read in sorted
order and each language's messages are shuffled with a fixed seed, so the
same catalogues give the same bytes; another machine's catalogues give another
text, which is why compare.py records the files read and each corpus's SHA-256.

Every non-ASCII character of the text is an escape in the corpus, the way a
program writes it: json.dumps with its default ensure_ascii=True (\\uXXXX, a
surrogate pair above U+FFFF), or an HTML character reference, decimal as
str.encode("ascii", "xmlcharrefreplace") writes it or hexadecimal. Next to the
corpus the maker returns what those escapes stand for, as quillo writes it
without surrogates=join: UTF-8, each surrogate of a pair as three bytes of its
own, lines ended by CR LF. That text comes from the messages, not from a scan
of the corpus, so it checks the reference converter on real text.
"""

import collections
import functools
import gettext
import glob
import html
import json
import os
import random
import re

LOCALE_FOLDER = "/usr/share/locale"
LANGUAGES = (
    "ja zh_CN zh_TW ko pl cs ru uk bg el he ar fa hi th ka vi tr de fr es pt_BR"
).split()
# Debian packages that install catalogues of many languages.
CATALOGUE_PACKAGES = "iso-codes libc-l10n libglib2.0-data libgtk2.0-common"
SEED = 0x4D53475354  # "MSGST"

# Left out: messages with a control character other than tab and line feed
# (gettext's own separators, a bell, a carriage return), or with text that is
# an escape to quillo already (\u, \x, U+, &#), so that every escape in a
# corpus stands for one character of a message.
UNWANTED = re.compile(r"[\x00-\x08\x0b-\x1f]|\\u|\\x|U\+|&#")
ABOVE_FFFF = re.compile("[\U00010000-\U0010FFFF]")
NON_ASCII = re.compile("[^\x00-\x7f]")
ESCAPE = re.compile(rb"\\u[0-9a-f]{4}|&#x?[0-9A-F]+;")
# A well-formed UTF-8 sequence of more than one byte.
WELL_FORMED_SEQUENCE = re.compile(rb"[\xC2-\xDF][\x80-\xBF]|\xE0[\xA0-\xBF][\x80-\xBF]|[\xE1-\xEC\xEE\xEF][\x80-\xBF]{2}"
                                  rb"|\xED[\x80-\x9F][\x80-\xBF]|\xF0[\x90-\xBF][\x80-\xBF]{2}"
                                  rb"|[\xF1-\xF3][\x80-\xBF]{3}|\xF4[\x80-\x8F][\x80-\xBF]{2}")

Message = collections.namedtuple("Message", "language domain context msgid msgstr")
Catalogues = collections.namedtuple("Catalogues", "folder messages files skipped")
MessageCorpus = collections.namedtuple("MessageCorpus", "data decoded source")


class MissingCatalogues(RuntimeError):
    pass


def catalogue_entries(catalogue):
    """(msgid, msgstr) of a catalogue in the order of their msgid; a plural
    form's msgid is its singular. GNUTranslations keeps them in _catalog, which
    it has no public way to list."""
    def order(item):
        key = item[0]
        return (key, 0) if isinstance(key, str) else key

    for key, text in sorted(catalogue._catalog.items(), key=order):
        yield (key if isinstance(key, str) else key[0]), text


@functools.lru_cache(maxsize=None)
def catalogues(folder: str) -> Catalogues:
    """Every language's messages (no header, no repeats within a language),
    the files read and those the reader refused, with its reason."""
    messages, files, skipped = {}, [], []
    for language in LANGUAGES:
        seen = set()
        taken = messages.setdefault(language, [])
        for path in sorted(glob.glob(os.path.join(folder, language, "LC_MESSAGES", "*.mo"))):
            try:
                with open(path, "rb") as f:
                    catalogue = gettext.GNUTranslations(f)
            except Exception as failure:  # a charset, a plural rule or a layout the reader does not take
                skipped.append((path, f"{type(failure).__name__}: {str(failure)[:80]}"))
                continue
            files.append(path)
            domain = os.path.basename(path)[:-3]
            for msgid, text in catalogue_entries(catalogue):
                context = ""
                if "\x04" in msgid:
                    context, msgid = msgid.split("\x04", 1)
                if not msgid or not text or UNWANTED.search(f"{context}\n{msgid}\n{text}"):
                    continue
                if (context, msgid, text) not in seen:
                    seen.add((context, msgid, text))
                    taken.append(Message(language, domain, context, msgid, text))
    if not any(messages.values()):
        pattern = os.path.join(folder, "{" + ",".join(LANGUAGES) + "}", "LC_MESSAGES", "*.mo")
        raise MissingCatalogues(
            f"no translated program messages in {pattern}, which json-ascii, html-dec and html-hex are made of:"
            f" install some catalogues (on Debian: apt-get install {CATALOGUE_PACKAGES}), and check that no file"
            " in /etc/dpkg/dpkg.cfg.d/ keeps dpkg from installing /usr/share/locale")
    return Catalogues(folder, messages, tuple(files), tuple(skipped))


def message_order(found: Catalogues):
    """(round, message) in the order the corpora take them: one message of
    each language in turn, so that every part of a corpus mixes scripts; each
    language's messages shuffled, those with a character above U+FFFF first
    (there are few, and they are what makes surrogate pairs in JSON). When
    every message has been taken, again from the start, one round more."""
    rng = random.Random(SEED)
    queues = []
    for language in LANGUAGES:
        queue = list(found.messages.get(language, ()))
        rng.shuffle(queue)
        queue.sort(key=lambda m: not ABOVE_FFFF.search(m.msgid + m.msgstr))
        if queue:
            queues.append(queue)
    for repeat in range(1 << 30):
        for i in range(max(map(len, queues))):
            for queue in queues:
                if i < len(queue):
                    yield repeat, queue[i]


def surrogate_utf8(text: str) -> bytes:
    """UTF-8 of `text` with each character above U+FFFF as its surrogate pair,
    each half encoded on its own (three bytes)."""
    def pair(m):
        v = ord(m[0]) - 0x10000
        return chr(0xD800 + (v >> 10)) + chr(0xDC00 + (v & 0x3FF))

    return ABOVE_FFFF.sub(pair, text).encode("utf-8", "surrogatepass")


def json_lines(number: int, m: Message):
    record = {"id": number, "lang": m.language, "domain": m.domain}
    if m.context:
        record["msgctxt"] = m.context
    record["msgid"] = m.msgid
    record["msgstr"] = m.msgstr
    return [(json.dumps(record).encode("ascii"), surrogate_utf8(json.dumps(record, ensure_ascii=False)))]


def decimal_references(line: str) -> bytes:
    return line.encode("ascii", "xmlcharrefreplace")


def hex_references(line: str) -> bytes:
    return NON_ASCII.sub(lambda c: f"&#x{ord(c[0]):X};", line).encode("ascii")


def html_lines(references):
    """A message as a term (the msgid) and its definition (the msgstr); a line
    end within a message is <br> and a line end."""
    def text(s: str) -> str:
        return "<br>\n".join(html.escape(part, quote=False) for part in s.split("\n"))

    def lines(number: int, m: Message):
        title = f' title="{html.escape(m.context)}"' if m.context else ""
        block = (f'<dt id="m{number}" class="{m.domain}"{title}>{text(m.msgid)}</dt>\n'
                 f'<dd lang="{m.language.replace("_", "-")}">{text(m.msgstr)}</dd>')
        return [(references(line), line.encode("utf-8")) for line in block.split("\n")]

    return lines


def utf8_lines(number: int, m: Message):
    """A message as UTF-8 prose: its msgstr, each line of it a line, as it
    stands; what quillo charset=utf8 writes is the same text."""
    return [(line.encode("utf-8"),) * 2 for line in m.msgstr.split("\n")]


def go_json(value) -> str:
    """JSON as Go's encoding/json writes it: UTF-8 kept, control characters
    and the HTML characters <, > and & escaped, U+2028 and U+2029 too."""
    text = json.dumps(value, ensure_ascii=False)
    for c in "<>&\u2028\u2029":
        text = text.replace(c, "\\u%04x" % ord(c))
    return text


def go_json_lines(number: int, m: Message):
    """The JSON object of json_lines as Go writes it, and what quillo
    charset=utf8 writes for it: the five \\uXXXX escapes decoded, the
    two-character escapes (\\n, \\") left as they are."""
    record = {"id": number, "lang": m.language, "domain": m.domain}
    if m.context:
        record["msgctxt"] = m.context
    record["msgid"] = m.msgid
    record["msgstr"] = m.msgstr
    line = go_json(record)
    decoded = line
    for c in "<>&\u2028\u2029":
        decoded = decoded.replace("\\u%04x" % ord(c), c)
    return [(line.encode("utf-8"), decoded.encode("utf-8"))]


# Latin-script languages, whose text read as ISO-8859-1 is what old files of
# theirs hold.
LEGACY_LANGUAGES = {"de", "fr", "es", "pt_BR", "tr", "pl", "cs", "vi"}


def legacy_lines(number: int, m: Message):
    """The messages of the Latin-script languages as UTF-8 prose, two of
    every three that ISO-8859-1 can hold written in ISO-8859-1 instead, as text
    joined from older files has it: about 1 % of the bytes are then stray
    bytes from 0x80, which quillo charset=utf8 writes as ISO-8859-1
    characters, as UTF-8."""
    if m.language not in LEGACY_LANGUAGES:
        return []
    lines = []
    for line in m.msgstr.split("\n"):
        utf8 = line.encode("utf-8")
        if number % 3 != 0 and NON_ASCII.search(line):
            try:
                latin1 = line.encode("iso-8859-1")
            except UnicodeEncodeError:
                latin1 = None
            # Bytes that happen to make a well-formed sequence would be read
            # as UTF-8: such a line stays UTF-8.
            if latin1 is not None and not WELL_FORMED_SEQUENCE.search(latin1):
                lines.append((latin1, utf8))
                continue
        lines.append((utf8, utf8))
    return lines


HTML_HEAD = ["<!DOCTYPE html>", '<html lang="en">', "<head>", '<meta charset="us-ascii">',
             "<title>Translated program messages</title>", "</head>", "<body>", "<dl>"]
HTML_TAIL = ["</dl>", "</body>", "</html>"]

# name: (description, head lines, lines of one message, tail lines)
CORPORA = {
    "json-ascii": ("translated program messages, one JSON object a line (json.dumps, ensure_ascii: \\uXXXX,"
                   " surrogate pairs above U+FFFF)", [], json_lines, []),
    "html-dec": ("the same messages in HTML, every non-ASCII character a decimal reference &#NNNN;",
                 HTML_HEAD, html_lines(decimal_references), HTML_TAIL),
    "html-hex": ("the same messages in HTML, every non-ASCII character a hex reference &#xHHHH;",
                 HTML_HEAD, html_lines(hex_references), HTML_TAIL),
    # For charset=utf8: the messages as UTF-8.
    "utf8-prose": ("the same messages as UTF-8 prose, a line each, no escape", [], utf8_lines, []),
    "go-json": ("the same messages as JSON Lines as Go writes them: UTF-8, with \\u003c, \\u003e, \\u0026",
                [], go_json_lines, []),
    "legacy": ("Latin-script messages as UTF-8 prose, two in three of them in ISO-8859-1: about 1 % stray bytes",
               [], legacy_lines, []),
}
# The corpora that are UTF-8 text, which quillo reads with charset=utf8.
UTF8_CORPORA = ("utf8-prose", "go-json", "legacy")


def make(name: str, size: int) -> MessageCorpus:
    """Exactly `size` bytes of corpus `name` in CR LF lines: its head, as many
    whole messages as fit, its tail; blanks at the end of the last message's
    last line make up the rest. With the text its escapes stand for, and where
    its messages come from."""
    _, head, message_lines, tail = CORPORA[name]
    found = catalogues(LOCALE_FOLDER)
    head = [(line.encode("ascii"), line.encode("ascii")) for line in head]
    tail = [(line.encode("ascii"), line.encode("ascii")) for line in tail]
    budget = size - sum(len(escaped) + 2 for escaped, _ in head + tail)
    body, filled = [], 0
    used, files_used, rounds, above_ffff = collections.Counter(), set(), 0, 0
    for number, (repeat, m) in enumerate(message_order(found), 1):
        lines = message_lines(number, m)
        cost = sum(len(escaped) + 2 for escaped, _ in lines)
        if filled + cost > budget:
            break
        body += lines
        filled += cost
        used[m.language] += 1
        files_used.add(os.path.join(found.folder, m.language, "LC_MESSAGES", m.domain + ".mo"))
        rounds = repeat + 1
        above_ffff += len(ABOVE_FFFF.findall(m.msgid + m.msgstr))
    if not body:
        raise ValueError(f"{size} bytes are too few for one message of {name}")
    blanks = b" " * (budget - filled)
    body[-1] = (body[-1][0] + blanks, body[-1][1] + blanks)
    lines = head + body + tail
    data = b"".join(escaped + b"\r\n" for escaped, _ in lines)
    decoded = b"".join(text + b"\r\n" for _, text in lines)
    assert len(data) == size and (data.isascii() or name in UTF8_CORPORA)
    escapes = [m.end() - m.start() for m in ESCAPE.finditer(data)]
    source = {
        "folder": found.folder,
        "messages": sum(used.values()),
        "rounds_over_all_messages": rounds,
        "messages_used": dict(used),
        "messages_available": {lang: len(found.messages[lang]) for lang in LANGUAGES if found.messages[lang]},
        "characters_above_ffff": above_ffff,
        "escapes": len(escapes),
        "escape_bytes_percent": round(100 * sum(escapes) / size, 1),
        "files_read": list(found.files),
        "files_used": sorted(files_used),
        "files_skipped": [list(s) for s in found.skipped],
    }
    return MessageCorpus(data, decoded, source)


def summary(source: dict) -> str:
    """A line on where a message corpus comes from."""
    languages = ", ".join(f"{lang} {n}" for lang, n in source["messages_used"].items())
    return (f"{source['messages']} messages ({languages}) from {len(source['files_used'])} of the"
            f" {len(source['files_read'])} .mo files read under {source['folder']}"
            f" ({len(source['files_skipped'])} refused by the reader);"
            f" {source['characters_above_ffff']} characters above U+FFFF; {source['escapes']} escapes,"
            f" {source['escape_bytes_percent']} % of the bytes"
            + (f"; the messages repeat ({source['rounds_over_all_messages']} rounds)"
               if source["rounds_over_all_messages"] > 1 else ""))
