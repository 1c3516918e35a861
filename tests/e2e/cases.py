"""The end-to-end cases: arguments, fixture files, and the exact stdout
bytes, stderr and exit code that quillo must give. Every case runs against
the Linux binary and, unless its platforms say otherwise, quillo.exe under
Wine."""
import dataclasses
import errno
import os
import resource
import select
import socket
import subprocess
import threading
import time
from typing import Callable, Optional, Union

BANNER = (b"quillo v1.0\r\n"
          b"Encode unicode code points from command line\r\n"
          b'Syntax: quillo [options] "string"  (more help -?)\r\n')
HELP = (b"\r\n"
        b"Where options include:\r\n"
        b" -8|--utf8: encode to UTF-8 (default)\r\n"
        b" -16|--utf16: (not yet implemented)\r\n"
        b" -32|--utf32: (not yet implemented)\r\n"
        b"\r\n"
        b'Example: quillo "TEST\\u263A-\\u{41}\\x{42}U+{43}&#x44;&#69;"\r\n'
        b"Example: quillo @filname.ext\r\n"
        b"\r\n"
        b'Write codepoints as 4 hex "\\u25A0" or "\\x263A" or "U+0041"\r\n'
        b'For non 4 hex codepoints use "\\u{41}" "\\x{5D0}" "U+{12345}"\r\n'
        b'You can use html format: hex="&#x5408;" decimal="&#21512;"\r\n'
        b"Input characters 0x80 .. 0xFF is converted from ISO-8859-1 to Unicode\r\n"
        b"(Remember chcp 1252 in batch files)\r\n"
        b"\r\n"
        b"Latest version from: https://example.org/quillo\r\n"
        b"Feedback: quillo@example.org (subject:QUILLO)\r\n")
USAGE = BANNER + HELP
LIMIT = 8388608
# Seconds a run may take; runs under emulation raise it.
TIMEOUT = 120
BOTH = ("linux", "windows")
LINUX = ("linux",)


@dataclasses.dataclass
class Context:
    binary: str
    wine: bool
    folder: str
    extra: dict = dataclasses.field(default_factory=dict)


@dataclasses.dataclass
class Case:
    name: str
    args: list
    out: Union[bytes, Callable, None] = b""
    err: Union[bytes, Callable, None] = b""
    code: int = 0
    files: dict = dataclasses.field(default_factory=dict)
    platforms: tuple = BOTH
    setup: Optional[Callable] = None
    teardown: Optional[Callable] = None
    run: Optional[Callable] = None  # (context, command) -> (code, out, err)
    preexec: Optional[Callable] = None
    sanitizers: bool = True  # False: the sanitizers' runtime cannot live under the case's limits
    # False: the case's limits would bind the user-mode emulator, not quillo
    # (an address-space limit counts the emulator's own memory, and it ignores
    # the program's own setrlimit of it)
    emulated: bool = True
    # True: only where quillo takes read leases (Linux); False: only where it
    # takes none (the portable POSIX build); None: either.
    read_leases: Optional[bool] = None


def error_report(reason):
    return BANNER + b"ERROR!\r\n" + reason


def open_failure(name, number):
    """The report of a file that exists but cannot be opened, with the
    system's own text for the error."""
    def expected(context):
        full = os.path.normpath(os.path.join(context.folder, name)).encode()
        return (b"File open error\r\nCannot open file \"" + full + b"\". "
                + os.strerror(number).encode() + b".\r\n\r\n")
    return expected


def make_folder(name):
    return lambda context: os.mkdir(os.path.join(context.folder, name))


def make_sparse(name, size):
    def setup(context):
        with open(os.path.join(context.folder, name), "wb") as f:
            f.truncate(size)
    return setup


def make_socket(name):
    def setup(context):
        os.mkdir(os.path.join(context.folder, "sub"))
        listener = socket.socket(socket.AF_UNIX)
        listener.bind(os.path.join(context.folder, name))
        context.extra["socket"] = listener
    return setup


def close_socket(context):
    context.extra["socket"].close()


def feed_fifo(name, content):
    """A FIFO that a thread fills once quillo opens it."""
    def setup(context):
        path = os.path.join(context.folder, name)
        os.mkfifo(path)

        def writer():
            with open(path, "wb") as f:
                f.write(content)
        thread = threading.Thread(target=writer, daemon=True)
        thread.start()
        context.extra["thread"] = thread
    return setup


def hold_open_for_writing(name):
    """Another process keeps the file open for writing while quillo runs."""
    def setup(context):
        path = os.path.join(context.folder, name)
        holder = subprocess.Popen(
            ["python3", "-c", "import sys,time; f=open(sys.argv[1],'ab'); print(1,flush=True); time.sleep(60)", path],
            stdout=subprocess.PIPE)
        holder.stdout.readline()
        context.extra["holder"] = holder
    return setup


def stop_holder(context):
    context.extra["holder"].kill()
    context.extra["holder"].wait()


def run_to_file(path):
    """Runs with standard output on `path` (such as /dev/full)."""
    def run(context, command):
        with open(path, "wb") as out:
            done = subprocess.run(command, cwd=context.folder, stdin=subprocess.DEVNULL,
                                  stdout=out, stderr=subprocess.PIPE, timeout=TIMEOUT)
        return done.returncode, b"", done.stderr
    return run


def run_into_closed_pipe(context, command):
    reader, writer = os.pipe()
    os.close(reader)
    try:
        done = subprocess.run(command, cwd=context.folder, stdin=subprocess.DEVNULL,
                              stdout=writer, stderr=subprocess.PIPE, timeout=TIMEOUT)
    finally:
        os.close(writer)
    return done.returncode, b"", done.stderr


def drain_slowly(reader, sink, pause=0.002):
    """Reads a pipe to its end in small pieces with pauses, as a slow parent
    would, so that the writer finds it full again and again."""
    def read():
        while True:
            piece = os.read(reader, 16384)
            if not piece:
                break
            sink.append(piece)
            time.sleep(pause)
    thread = threading.Thread(target=read, daemon=True)
    thread.start()
    return thread


def run_into_nonblocking_pipe(context, command):
    """Standard output is a non-blocking pipe that the parent reads slowly."""
    reader, writer = os.pipe()
    os.set_blocking(writer, False)
    received = []
    thread = drain_slowly(reader, received)
    try:
        done = subprocess.run(command, cwd=context.folder, stdin=subprocess.DEVNULL,
                              stdout=writer, stderr=subprocess.PIPE, timeout=TIMEOUT)
    finally:
        os.close(writer)
    thread.join(timeout=60)
    os.close(reader)
    return done.returncode, b"".join(received), done.stderr


def while_a_writer_opens(mode, written, pause):
    """Standard output is a pipe that is not read at first, so quillo waits
    with big.txt open or loaded; then another process opens the file (`mode`)
    and writes `written`. The writer must get in at once. Returns quillo's
    exit code, output and standard error."""
    def run(context, command):
        reader, writer = os.pipe()
        process = subprocess.Popen(command, cwd=context.folder, stdin=subprocess.DEVNULL,
                                   stdout=writer, stderr=subprocess.PIPE)
        os.close(writer)
        # Output in the pipe means the file is open; quillo then fills the
        # pipe and waits. (A fixed pause was too short for an emulated quillo
        # on a busy machine: the file was cut before it was opened.)
        readable, _, _ = select.select([reader], [], [], TIMEOUT)
        assert readable, "quillo wrote nothing"
        time.sleep(pause)
        started = time.monotonic()
        with open(os.path.join(context.folder, "big.txt"), mode) as opened:
            opened.write(written)
        waited = time.monotonic() - started
        received = []
        thread = drain_slowly(reader, received, pause=0)
        code = process.wait(timeout=TIMEOUT)
        err = process.stderr.read()
        thread.join(timeout=60)
        os.close(reader)
        assert waited < 10, f"the writer waited {waited:.1f} s for quillo"
        return code, b"".join(received), err
    return run


# A writer cuts big.txt short while its loaded text is written: the opener
# gets in at once, and quillo still writes the text it had.
run_while_a_writer_cuts_the_file = while_a_writer_opens("wb", b"cut", 0.1)


def run_report_into_full_nonblocking_pipe(context, command):
    """Standard output refuses every write; standard error is a non-blocking
    pipe that is already full when the report comes, and is read slowly."""
    reader, writer = os.pipe()
    os.set_blocking(writer, False)
    filler = 0
    try:
        while True:
            filler += os.write(writer, b"f" * 4096)
    except BlockingIOError:
        pass
    received = []
    with open("/dev/full", "wb") as out:
        process = subprocess.Popen(command, cwd=context.folder, stdin=subprocess.DEVNULL,
                                   stdout=out, stderr=writer)
        time.sleep(0.2)  # quillo now waits on the full pipe
        thread = drain_slowly(reader, received)
        code = process.wait(timeout=TIMEOUT)
    os.close(writer)
    thread.join(timeout=60)
    os.close(reader)
    err = b"".join(received)
    assert err[:filler] == b"f" * filler
    return code, b"", err[filler:]


def run_in_utf8_locale(context, command):
    """Runs the command with a UTF-8 locale, so that Wine hands a Windows
    program the arguments' characters in its UTF-16 command line."""
    done = subprocess.run(command, cwd=context.folder, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=TIMEOUT, env={**os.environ, "LC_ALL": "C.UTF-8"})
    return done.returncode, done.stdout, done.stderr


def run_with_stdin(content):
    def run(context, command):
        done = subprocess.run(command, cwd=context.folder, input=content,
                              capture_output=True, timeout=TIMEOUT)
        return done.returncode, done.stdout, done.stderr
    return run


def peak_memory_mib(pid):
    """quillo's own peak memory so far (VmHWM): its memory since it started,
    not that of the process it was started from."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    raise AssertionError("no VmHWM")


def bytes_read_by(pid):
    with open(f"/proc/{pid}/io") as io:
        for line in io:
            if line.startswith("rchar:"):
                return int(line.split()[1])
    raise AssertionError("no rchar")


def run_streaming(chunks, max_rss_mib=None):
    """Feeds standard input from the generator `chunks` as quillo reads it,
    so that the input is never whole in memory. With `max_rss_mib`, the last
    chunk waits until quillo has read all the others; its peak memory at that
    point, with an escape of all those bytes still open, must stay below it."""
    def run(context, command):
        process = subprocess.Popen(command, cwd=context.folder, stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        peak = []

        def feed():
            written = 0
            try:
                pieces = list(chunks())
                for chunk in pieces[:-1]:
                    process.stdin.write(chunk)
                    written += len(chunk)
                process.stdin.flush()
                if max_rss_mib is not None:
                    deadline = time.monotonic() + TIMEOUT
                    while bytes_read_by(process.pid) < written and time.monotonic() < deadline:
                        time.sleep(0.01)
                    peak.append(peak_memory_mib(process.pid))
                process.stdin.write(pieces[-1])
            except BrokenPipeError:
                pass
            finally:
                try:
                    process.stdin.close()
                except BrokenPipeError:
                    pass
        feeder = threading.Thread(target=feed, daemon=True)
        feeder.start()
        out = process.stdout.read()
        code = process.wait(timeout=TIMEOUT)
        feeder.join(timeout=TIMEOUT)
        err = process.stderr.read()
        if max_rss_mib is not None:
            assert peak and peak[0] < max_rss_mib, f"peak memory {peak} MiB, at most {max_rss_mib} MiB expected"
        return code, out, err
    return run


def repeated(head, middle, count, tail, piece=1 << 20):
    """head, then `middle` repeated `count` times, in pieces, then tail."""
    def chunks():
        yield head
        left = count
        while left > 0:
            n = min(left, piece)
            yield middle * n
            left -= n
        yield tail
    return chunks


def run_line_by_line(context, command):
    """Standard input stays open after each line: quillo must write a line's
    bytes before the next line comes, as a filter behind `tail -f` does."""
    process = subprocess.Popen(command, cwd=context.folder, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    received = b""
    for line in (b"caf\\u00e9\n", b"\\u{1F600}\n"):
        process.stdin.write(line)
        process.stdin.flush()
        ready, _, _ = select.select([process.stdout], [], [], TIMEOUT)
        assert ready, "the line's bytes did not come while the input stayed open"
        received += os.read(process.stdout.fileno(), 4096)
    process.stdin.close()
    received += process.stdout.read()
    code = process.wait(timeout=TIMEOUT)
    return code, received, process.stderr.read()


def run_while_a_writer_appends(context, command):
    """A writer appends to big.txt while quillo streams it: the file is not
    kept from writers while it is read, and the bytes appended meanwhile may
    or may not be among the text's."""
    code, data, err = while_a_writer_opens("ab", b"more", 0)(context, command)
    assert data in (BIG_STREAM, BIG_STREAM + b"more"), f"{len(data)} bytes"
    return code, b"", err


def limit_memory(megabytes):
    def preexec():
        limit = megabytes * 1024 * 1024
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    return preexec


def hexed(data):
    return b"".join(b"%02X " % b for b in data)


BIG = b"a" * (LIMIT - 2) + b"\r\n"
# Larger than any file the default mode takes, with its line ends as they are.
NINE_MB = b"caf\\u00e9 \xe9\n" * 750000  # 9,000,000 bytes
BIG_STREAM = b"x" * (16 << 20)
MIB20 = 20 << 20
STREAM_BYTES = b"caf\\u00e9\nline2\r\nx\ry\x00z\\u41"
STREAMED = b"caf\xc3\xa9\nline2\r\nx\ry\x00zA"
# Each way a byte from 0x80 is read with charset=utf8, as its input and its
# output: a character, a stray byte, a sequence cut short, an overlong form,
# a surrogate in UTF-8, a value above U+10FFFF, an emoji beside an escape, a
# rejected escape that keeps its character.
UTF8_RULES = (b"Zo\xc3\xab \\u00e9|\xe9|\xe2\x98A|\xc0\xaf|\xed\xa0\x80|\xf4\x90\x80\x80|"
              b"\xf0\x9f\x98\x80\\u263A|\\u{\xc3\xa9}")
UTF8_RULES_OUT = (b"Zo\xc3\xab \xc3\xa9|\xc3\xa9|\xc3\xa2\xc2\x98A|\xc3\x80\xc2\xaf|\xc3\xad\xc2\xa0\xc2\x80|"
                  b"\xc3\xb4\xc2\x90\xc2\x80\xc2\x80|\xf0\x9f\x98\x80\xe2\x98\xba|\\u{\xc3\xa9}")

CASES = [
    # Encoding from the command line.
    Case("every escape form", [r"TEST\u263A-\u{41}\x{42}U+{43}&#x44;&#69;"],
         bytes.fromhex("54455354E298BA2D4142434445")),
    Case("hex output", ["-h", r"A\u263A"], b"41 E2 98 BA "),
    Case("hex option after the text", [r"\u{1F600}", "--HEX"], b"F0 9F 98 80 "),
    Case("rejected escapes pass through", [r"\u{41 \uZZZZ &#0; U+12 apples &#38"],
         rb"\u{41 \uZZZZ &#0; U+12 apples &#38"),
    Case("large code points keep all their bits", [r"U+{200000}&#2147483647;"],
         bytes.fromhex("F888808080FDBFBFBFBFBF")),
    Case("last input argument wins", ["abc", "xyz"], b"xyz"),
    Case("settings are skipped", ["abc", "1+1=2"], b"abc"),
    Case("a setting alone leads to the help text", ["1+1=2"], USAGE),
    Case("quotes of the argument are removed", ["  'abc'  "], b"abc"),
    Case("unimplemented options are text", ["-16"], b"-16"),

    # Surrogate pairs: each escape alone by default, joined on request.
    Case("surrogate pair by default", [r"\ud83d\ude00"], bytes.fromhex("EDA0BDEDB880")),
    Case("surrogate pair joined", ["surrogates=join", r"caf\u00e9 \ud83d\ude00\ud83d"],
         b"caf\xc3\xa9 \xf0\x9f\x98\x80\xed\xa0\xbd"),
    Case("surrogate pair joined in hex, setting last", ["-h", r"\uD834&#xDD1E;", "SURROGATES=JOIN"],
         b"F0 9D 84 9E "),
    Case("surrogates setting, last one wins", ["surrogates=join", "surrogates=each", r"\ud83d\ude00"],
         bytes.fromhex("EDA0BDEDB880")),
    Case("surrogate pair from a JSON file", ["surrogates=join", "@msg.json"],
         '{"msg": "café 😀 𝄞"}\r\n'.encode(), files={"msg.json": b'{"msg": "caf\\u00e9 \\ud83d\\ude00 \\ud834\\udd1e"}\n'}),
    Case("surrogates setting with a bad value", ["surrogates=yes", "abc"],
         error_report(b"Setting value unknown? (surrogates=yes; surrogates takes join or each)"), code=1),

    # Help, banner and exit codes.
    Case("no arguments", [], USAGE),
    Case("only options", ["-h"], USAGE),
    Case("quiet alone writes nothing", ["-q"], b""),
    Case("help ends the run", ["-?", "@missing"], USAGE),
    Case("quiet before help", ["-q", "--help"], b""),
    Case("help before quiet", ["/?", "-q"], USAGE),
    Case("an empty argument is an empty text", [""], USAGE, platforms=LINUX),

    # Input files.
    Case("at sign alone", ["@"], error_report(b"Filename empty?"), code=1),
    Case("quiet error report", ["-q", "@"], b"ERROR!\r\nFilename empty?", code=1),
    Case("missing file", ["@missing.txt", "abc"], error_report(b"File missing? (missing.txt)"), code=1),
    Case("folder", ["@sub"], error_report(b"File missing? (sub)"), code=1, setup=make_folder("sub")),
    Case("file lines joined with CR LF", ["@in.txt"], b"A\xe2\x98\xba\r\nB\r\nC\r\n",
         files={"in.txt": b"A\\u263A\nB\rC"}),
    Case("file in hex", ["-h", "@in.txt"], b"C3 A9 0D 0A ", files={"in.txt": b"\xe9"}),
    Case("file cut at NUL", ["@in.txt"], b"\xc3\xbf\xc3\xbeA\r\n", files={"in.txt": b"\xff\xfeA\x00B\x00"}),
    Case("empty file", ["@in.txt"], USAGE, files={"in.txt": b""}),
    Case("file text replaced by a later argument", ["@in.txt", "x"], b"x", files={"in.txt": b"file"}),
    Case("file of exactly the limit", ["@big.txt"], BIG, files={"big.txt": BIG}),
    Case("file one byte over the limit", ["@big.txt"], error_report(b"Filesize to large? (big.txt)"),
         code=1, files={"big.txt": BIG + b"x"}),
    Case("5 GiB sparse file", ["@huge.bin"], error_report(b"Filesize to large? (huge.bin)"),
         code=1, setup=make_sparse("huge.bin", 5 << 30)),
    Case("blank before the file name is part of it", ["@ in.txt"],
         error_report(b"File missing? ( in.txt)"), code=1, files={"in.txt": b"x"}),

    # Linux: pipes, FIFOs, devices and files that cannot be opened or written.
    Case("FIFO", ["@fifo"], b"A\xe2\x98\xba\r\n", platforms=LINUX, setup=feed_fifo("fifo", b"A\\u263A")),
    Case("FIFO over the limit", ["@fifo"], error_report(b"Filesize to large? (fifo)"), code=1,
         platforms=LINUX, setup=feed_fifo("fifo", BIG + b"xy")),
    Case("standard input as a file", ["@/dev/stdin"], b"A\xe2\x98\xba\r\n", platforms=LINUX,
         run=run_with_stdin(b"A\\u263A")),
    Case("socket file cannot be opened", ["@sub/../sock", "never"], b"", open_failure("sock", errno.ENXIO),
         code=1, platforms=LINUX, setup=make_socket("sock"), teardown=close_socket),
    Case("file held open for writing", ["@held.txt"], b"",
         lambda c: (b"File open error\r\nCannot open file \"" + os.path.join(c.folder, "held.txt").encode()
                    + b"\". The file is open for writing in another process.\r\n\r\n"),
         code=1, platforms=LINUX, files={"held.txt": b"abc"}, read_leases=True,
         setup=hold_open_for_writing("held.txt"), teardown=stop_holder),
    Case("file held open for writing is read where nothing can see the writer", ["@held.txt"], b"abc\r\n",
         platforms=LINUX, files={"held.txt": b"abc"}, read_leases=False,
         setup=hold_open_for_writing("held.txt"), teardown=stop_holder),
    Case("full device", ["abc"], None, b"Write error\r\nNo space left on device.\r\n\r\n", code=1,
         platforms=LINUX, run=run_to_file("/dev/full")),
    Case("closed pipe", ["@big.txt"], None, b"Write error\r\nBroken pipe.\r\n\r\n", code=1,
         platforms=LINUX, files={"big.txt": BIG}, run=run_into_closed_pipe),
    Case("non-blocking pipe read slowly", ["@big.txt"], b"\xc3\xa9" * (LIMIT - 2) + b"\r\n",
         platforms=LINUX, files={"big.txt": b"\xe9" * (LIMIT - 2) + b"\r\n"}, run=run_into_nonblocking_pipe),
    Case("file cut short by a writer while its text is written", ["@big.txt"],
         b"\xc3\xa9" * (LIMIT - 2) + b"\r\n", platforms=LINUX, files={"big.txt": b"\xe9" * (LIMIT - 2) + b"\r\n"},
         run=run_while_a_writer_cuts_the_file),
    # The same with LF lines, whose lines are joined from the mapping as the
    # text is written: the copy made for the writer keeps them too.
    Case("file of LF lines cut short by a writer while its text is written", ["@big.txt"],
         (b"\xc3\xa9" * 99 + b"\r\n") * (LIMIT // 100), platforms=LINUX,
         files={"big.txt": (b"\xe9" * 99 + b"\n") * (LIMIT // 100)}, run=run_while_a_writer_cuts_the_file),
    Case("report into a full non-blocking pipe", ["abc"], b"", b"Write error\r\nNo space left on device.\r\n\r\n",
         code=1, platforms=LINUX, run=run_report_into_full_nonblocking_pipe),
    # Too little memory to map the file, and so to read it into memory of
    # quillo's own.
    Case("out of memory while loading", ["@big.txt"], b"", b"Out of memory\r\nOut of memory.\r\n\r\n", code=1,
         platforms=LINUX, files={"big.txt": b"\n" * (LIMIT - 1)}, preexec=limit_memory(6), sanitizers=False,
         emulated=False),
    # A file at the limit whose every line end is a lone LF doubles when its
    # lines are joined; a mapped file is joined a window at a time, never
    # whole, so room for the mapping and a little more is enough. (Where
    # files are read instead, the text is read whole.)
    Case("file of lone LFs at the limit in little memory", ["@big.txt"], b"\r\n" * (LIMIT - 1),
         platforms=LINUX, files={"big.txt": b"\n" * (LIMIT - 1)}, preexec=limit_memory(12), sanitizers=False,
         emulated=False, read_leases=True),
    # charset=utf8: well-formed UTF-8 passes on as it stands, other bytes from
    # 0x80 are ISO-8859-1 characters, by every way of giving the text.
    Case("charset=utf8 keeps a character beside an escape", ["-h", "charset=utf8", "Zo\u00eb \\u00e9".encode()],
         b"5A 6F C3 AB 20 C3 A9 ", run=run_in_utf8_locale),
    # On Windows from the UTF-16 command line, whatever the ANSI code page
    # (which has no 合 and would make "?" of it, the help option alone).
    Case("charset=utf8 takes characters beyond the code page", ["-h", "\u5408\\u263A".encode(), "charset=utf8"],
         b"E5 90 88 E2 98 BA ", run=run_in_utf8_locale),
    Case("charset=utf8 takes a character alone", ["-h", "\U0001F600".encode(), "charset=utf8"],
         b"F0 9F 98 80 ", run=run_in_utf8_locale),
    Case("charset=utf8 from a file, each rule", ["-q", "-h", "@rules.txt", "Charset=UTF-8"],
         hexed(UTF8_RULES_OUT + b"\r\n"), files={"rules.txt": UTF8_RULES}),
    Case("charset=utf8 streamed from standard input", ["-q", "charset=utf8", "input=stream", "@-"],
         UTF8_RULES_OUT, run=run_with_stdin(UTF8_RULES)),
    Case("charset=utf8 streamed a byte at a time", ["-q", "charset=utf8", "input=stream", "@-"],
         UTF8_RULES_OUT + b"\n", run=run_streaming(lambda: [bytes([b]) for b in UTF8_RULES + b"\n"])),
    Case("charset=latin1 is the default", ["-q", "charset=utf8", "charset=iso-8859-1", "@rules.txt"],
         UTF8_RULES.decode("latin-1").encode().replace(b"\\u00e9", "\u00e9".encode())
         .replace(b"\\u263A", "\u263a".encode()) + b"\r\n", files={"rules.txt": UTF8_RULES}),
    Case("charset setting with a bad value", ["@missing", "charset=utf16"],
         error_report(b"Setting value unknown? (charset=utf16; charset takes latin1 or utf8)"), code=1),
    # escape=FORM: the text's characters written as escapes instead, and the
    # first byte of every escape that decoding would take.
    Case("escape=json from the command line", ["charset=utf8", "escape=json",
                                               "Zo\u00eb \\u0041 \U0001F600 & \u00e9".encode()],
         b"Zo\\u00eb \\u005cu0041 \\ud83d\\ude00 & \\u00e9", run=run_in_utf8_locale),
    Case("escape=unicode in hex, characters beyond the code page", ["-h", "\u5408\\u263A".encode(),
                                                                   "ESCAPE=Unicode", "charset=utf8"],
         hexed(b"U+5408U+005Cu263A"), run=run_in_utf8_locale),
    Case("escape=html from a file, each rule", ["-q", "escape=html", "@rules.txt", "charset=utf8"],
         b"Zo&#xeb; &#x5c;u00e9|&#xe9;|&#xe2;&#x98;A|&#xc0;&#xaf;|&#xed;&#xa0;&#x80;|&#xf4;&#x90;&#x80;&#x80;|"
         b"&#x1f600;&#x5c;u263A|\\u{&#xe9;}\r\n", files={"rules.txt": UTF8_RULES}),
    Case("escape=decimal streamed a byte at a time, read as ISO-8859-1", ["-q", "escape=decimal", "input=stream", "@-"],
         b"Zo&#195;&#171; &#92;u00e9|&#233;\n", run=run_streaming(lambda: [bytes([b]) for b in b"Zo\xc3\xab \\u00e9|\xe9\n"])),
    Case("escape=none decodes", ["escape=braced", "escape=none", "\\u{41}"], b"A"),
    Case("escape setting with a bad value", ["@missing", "escape=yaml"],
         error_report(b"Setting value unknown? (escape=yaml; escape takes json, braced, html, decimal, unicode or none)"),
         code=1),
    # input=stream: any size, bytes as they are, "@-" for standard input.
    Case("stream from standard input keeps its bytes", ["-q", "input=stream", "@-"], STREAMED,
         run=run_with_stdin(STREAM_BYTES)),
    Case("stream setting after the file", ["@in.txt", "INPUT=Stream"], STREAMED, files={"in.txt": STREAM_BYTES}),
    Case("stream in hex", ["-h", "input=stream", "@in.txt"], hexed(STREAMED), files={"in.txt": STREAM_BYTES}),
    Case("stream of a 9 MB file", ["-q", "input=stream", "@big.txt"],
         NINE_MB.replace(b"\\u00e9", b"\xc3\xa9").replace(b"\xe9\n", b"\xc3\xa9\n"),
         files={"big.txt": NINE_MB}),
    Case("9 MB file refused by default", ["@big.txt"], error_report(b"Filesize to large? (big.txt)"), code=1,
         files={"big.txt": NINE_MB}),
    Case("input setting with a bad value", ["@missing", "input=maybe"],
         error_report(b"Setting value unknown? (input=maybe; input takes stream or lines)"), code=1),
    Case("empty standard input writes nothing", ["input=stream", "@-"], b"",
         run=run_with_stdin(b"")),
    Case("empty file streamed writes nothing", ["input=stream", "@e.txt"], b"", files={"e.txt": b""}),
    Case("at-dash is a file name by default", ["@-"], b"dash\r\n", files={"-": b"dash"}),
    Case("a file named dash in stream mode", ["input=stream", "@./-"], b"dash",
         files={"-": b"dash"}),
    Case("earlier stream is only checked", ["input=stream", "@-", "@missing"],
         error_report(b"File missing? (missing)"), code=1, run=run_with_stdin(b"never")),
    Case("stream flows line by line", ["-q", "input=stream", "@-"], b"caf\xc3\xa9\n\xf0\x9f\x98\x80\n",
         run=run_line_by_line),
    Case("stream into a closed pipe", ["input=stream", "@big.txt"], None, b"Write error\r\nBroken pipe.\r\n\r\n",
         code=1, platforms=LINUX, files={"big.txt": BIG}, run=run_into_closed_pipe),
    Case("stream into a full device", ["input=stream", "@in.txt"], None,
         b"Write error\r\nNo space left on device.\r\n\r\n", code=1, platforms=LINUX,
         files={"in.txt": STREAM_BYTES}, run=run_to_file("/dev/full")),
    Case("stream of a file held open for writing", ["input=stream", "@held.txt"], b"",
         lambda c: (b"File open error\r\nCannot open file \"" + os.path.join(c.folder, "held.txt").encode()
                    + b"\". The file is open for writing in another process.\r\n\r\n"),
         code=1, platforms=LINUX, files={"held.txt": b"abc"}, read_leases=True,
         setup=hold_open_for_writing("held.txt"), teardown=stop_holder),
    Case("a writer is not kept waiting while a file is streamed", ["-q", "input=stream", "@big.txt"], b"",
         platforms=LINUX, files={"big.txt": BIG_STREAM}, run=run_while_a_writer_appends),
    # Escapes far longer than any read, in memory far smaller than they are.
    Case("brace escape of 20 MiB of zeros", ["-q", "input=stream", "@-"], b"A", platforms=LINUX,
         run=run_streaming(repeated(b"\\u{", b"0", MIB20, b"41}"), max_rss_mib=8), sanitizers=False,
         emulated=False),
    Case("decimal reference of 20 MiB of blanks", ["-q", "input=stream", "@-"], b"xA", platforms=LINUX,
         run=run_streaming(repeated(b"x&#", b" ", MIB20, b"65;"), max_rss_mib=8), sanitizers=False,
         emulated=False),
    Case("opener of 20 MiB that never closes", ["-q", "input=stream", "@-"], b"\\u{" + b"0" * MIB20,
         platforms=LINUX, run=run_streaming(repeated(b"\\u{", b"0", MIB20, b""), max_rss_mib=8),
         sanitizers=False, emulated=False),
    Case("surrogate halves 5000 zeros apart", ["-q", "-h", "surrogates=join", "input=stream", "@-"],
         b"F0 9F 98 80 ", platforms=LINUX,
         run=run_streaming(repeated(b"\\uD83D\\u{", b"0", 5000, b"DE00}", piece=7))),
]
