#!/usr/bin/env python3
"""The shipped 32-bit quillo.exe, taken from the Windows zip, under 32-bit
Wine on a machine whose kernel starts 32-bit programs only through user-mode
emulation. Run it under tests/emulation/run-emulated.sh:

    emulated_e2e.py --zip quillo-1.0.0-win32.zip --probe WinProbe.exe [--workers N] [-k SUBSTRING] [-v]

The cases are those a 32-bit build can get wrong: code points at the edges of
the UTF-8 forms and of 31 bits in every escape form, values that only fit in
more than 32 bits, files at the size limit and one byte over it, a size whose
high 32-bit half is what makes it too large, the failure paths, and text read
as UTF-8 from the UTF-16 command line. Each Wine
process costs about a minute of processor time under emulation, so there are
few of them, several escape forms share one run, and they run `workers` at a
time in one prefix made at the start. WINEPREFIX names that prefix; it must
not exist yet.

The prefix is made without wineboot's setup: its system folder holds Wine's
own 32-bit DLLs and programs, as the setup would copy them, and automatic
updates are off. The setup (registering every DLL, installing and starting
Wine's services) is a dozen Wine processes, a quarter of an hour of processor
time under emulation, and none of it serves a console program that reads
files and writes bytes. Wine starts a session (wineboot --init, one more
emulated process) whenever a process starts while none runs; a process that
waits from the start to the end keeps one session for all the cases.
The emulated processor has SSE2 and no AVX2, so quillo.exe takes the SSE2
scan that every supported Windows machine can run.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
import windows_e2e  # noqa: E402
from cases import LIMIT, Case, error_report, hexed, make_sparse  # noqa: E402

EXE_IN_ZIP = "quillo-1.0.0-win32/quillo.exe"
WINE32 = "/usr/lib/wine/wine"  # Debian's 32-bit loader (wine32:i386)
WINE32_DLLS = "/usr/lib/i386-linux-gnu/wine/i386-windows"
# One emulated Wine process takes about a minute of processor time; several
# share the machine's cores.
TIMEOUT = 900


def utf8(value):
    """UTF-8 of a value up to 31 bits, with the five- and six-byte forms:
    the lead byte's marker, then six bits per byte, most significant first."""
    if value < 0x80:
        return bytes([value])
    for length, limit in ((2, 0x800), (3, 0x10000), (4, 0x200000), (5, 0x4000000), (6, 0x80000000)):
        if value < limit:
            break
    tail = [0x80 | (value >> (6 * i)) & 0x3F for i in reversed(range(length - 1))]
    lead = (0xFF << (8 - length)) & 0xFF | value >> (6 * (length - 1))
    return bytes([lead] + tail)


EDGES = (0xFFFF, 0x10000, 0x10FFFF, 0x7FFFFFFF)


def escape_table():
    """(escape, bytes) for every escape form at every value it can hold, then
    values that pass through as text: above 31 bits, or right only when cut
    to 32 bits."""
    rows = [(prefix + "FFFF", utf8(0xFFFF)) for prefix in ("\\u", "\\x", "U+")]
    for prefix in ("\\u", "\\x", "U+"):
        for opener, closer in ("{}", "[]"):
            rows += [(f"{prefix}{opener}{v:X}{closer}", utf8(v)) for v in EDGES]
    rows += [(f"&#x{v:X};", utf8(v)) for v in EDGES]
    rows += [(f"&#{v};", utf8(v)) for v in EDGES]
    rows.append(("\\x{0000000000041}", b"A"))  # leading zeros are not significant digits
    for text in ("\\u{80000000}", "U+[100000041]", "&#x80000000;", "&#x100000041;", "&#2147483648;",
                 "&#4294967361;"):
        rows.append((text, text.encode()))
    return rows


ESCAPES = ".".join(text for text, _ in escape_table())
ESCAPED = b".".join(encoded for _, encoded in escape_table())


def limit_file():
    """A file of exactly the limit with escapes and ISO-8859-1 bytes all the
    way through, and what it gives: one line, so one CR LF at the end."""
    unit, encoded = b"A\\u{10FFFF}\xe9&#65536;-", b"A" + utf8(0x10FFFF) + b"\xc3\xa9" + utf8(0x10000) + b"-"
    count, rest = divmod(LIMIT - 2, len(unit))
    return unit * count + b"a" * rest + b"\r\n", encoded * count + b"a" * rest + b"\r\n"


LIMIT_TEXT, LIMIT_OUT = limit_file()


PROSE = "Zo\u00eb \u0436\u0438\u0437\u043d\u044c \u03b5\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \u65e5\u672c\u8a9e \U0001F600 \\u263A &#x5408; " * 4
PROSE = PROSE.rstrip()  # an argument's blanks at its ends are trimmed


def shared(table, name):
    return next(case for case in table if case.name == name)


CASES = [
    # The held file first: its holder is a Wine process of its own.
    shared(windows_e2e.CASES, "file held open for writing"),
    shared(windows_e2e.CASES, "full disk"),
    Case("every escape form at the edges", [ESCAPES], ESCAPED),
    Case("every escape form at the edges, in hex", ["-h", ESCAPES], hexed(ESCAPED)),
    Case("file of exactly the limit, escapes throughout", ["@big.txt"], LIMIT_OUT, files={"big.txt": LIMIT_TEXT}),
    shared(cases.CASES, "file one byte over the limit"),
    Case("sparse file of 4 GiB + 8 MiB (the low half alone is the limit)", ["@huge.bin"],
         error_report(b"Filesize to large? (huge.bin)"), code=1, setup=make_sparse("huge.bin", (1 << 32) + LIMIT)),
    # The SSE2 scan of text read as UTF-8, from the UTF-16 command line:
    # prose in several scripts across many vector blocks, beside escapes.
    Case("charset=utf8 prose from the UTF-16 command line", ["charset=utf8", PROSE.encode()],
         PROSE.replace("\\u263A", "\u263a").replace("&#x5408;", "\u5408").encode(),
         run=cases.run_in_utf8_locale),
    shared(cases.CASES, "missing file"),
    shared(cases.CASES, "help ends the run"),
]
# The system's texts that the expected reports hold.
ERRORS = (windows_e2e.ERROR_SHARING_VIOLATION, windows_e2e.ERROR_DISK_FULL)


def unpack(zip_path, folder):
    with zipfile.ZipFile(zip_path) as archive:
        if EXE_IN_ZIP not in archive.namelist():
            raise SystemExit(f"FAIL {zip_path} holds no {EXE_IN_ZIP}")
        return archive.extract(EXE_IN_ZIP, folder)


def use_32_bit_wine(folder):
    """`wine` on PATH is the 32-bit loader, whatever the caller's PATH says."""
    wrapper = os.path.join(folder, "wine")
    with open(wrapper, "w") as f:
        f.write(f'#!/bin/sh\nexec {WINE32} "$@"\n')
    os.chmod(wrapper, 0o755)
    os.environ["PATH"] = folder + os.pathsep + os.environ["PATH"]
    # No menu builder: one more emulated process at the session's start.
    # A Core Duo: SSE2 and SSE3, no AVX (and no 64-bit features that a 32-bit
    # emulator would warn about on standard error).
    os.environ.update(WINELOADER=WINE32, WINEARCH="win32", WINEDEBUG="-all",
                      WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d", QEMU_CPU="coreduo")


def make_prefix(folder):
    """A new prefix with Wine's 32-bit DLLs in its system folder and
    automatic updates off, and its session started; returns the process that
    keeps the session until its standard input is closed."""
    prefix = os.environ.get("WINEPREFIX", "")
    if not prefix or os.path.exists(prefix):
        raise SystemExit("FAIL WINEPREFIX must name a prefix that does not exist yet")
    system = os.path.join(prefix, "drive_c", "windows", "system32")
    os.makedirs(system)
    for name in os.listdir(WINE32_DLLS):
        os.symlink(os.path.join(WINE32_DLLS, name), os.path.join(system, name))
    with open(os.path.join(prefix, ".update-timestamp"), "w") as f:
        f.write("disable\n")
    keep = os.path.join(folder, "session")
    open(keep, "wb").close()
    keeper = subprocess.Popen(["wine", windows_e2e.PROBE, "hold", keep], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE)
    if keeper.stdout.readline().rstrip() != b"held":
        raise SystemExit("FAIL the 32-bit WinProbe did not start")
    return keeper


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zip", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 2)
    parser.add_argument("-k", default="", help="only cases whose name holds this")
    parser.add_argument("-v", action="store_true")
    options = parser.parse_args()
    cases.TIMEOUT = windows_e2e.WINE_TIMEOUT = TIMEOUT
    windows_e2e.PROBE = os.path.abspath(options.probe)

    with tempfile.TemporaryDirectory(prefix="quillo-emulated-") as folder:
        binary = unpack(options.zip, folder)
        use_32_bit_wine(folder)
        started = time.monotonic()
        keeper = make_prefix(folder)
        try:
            print(f"prefix made and session started in {time.monotonic() - started:.0f} s", flush=True)
            started = time.monotonic()
            chosen = [case for case in CASES if options.k in case.name]
            # The texts come from one run of the probe beside the first cases.
            facts = threading.Thread(target=windows_e2e.probe_facts, args=ERRORS)
            facts.start()
            failed = windows_e2e.run_cases(chosen, binary, options.v, options.workers)
            facts.join()
            print(f"{len(chosen)} cases in {time.monotonic() - started:.0f} s, {options.workers} at a time",
                  flush=True)
        finally:
            keeper.stdin.close()
            keeper.wait(timeout=TIMEOUT)
            subprocess.run(["wineserver", "-k"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    print(f"{len(chosen) - failed} of {len(chosen)} emulated 32-bit end-to-end cases passed")
    return 1 if failed or not chosen else 0


if __name__ == "__main__":
    sys.exit(main())
