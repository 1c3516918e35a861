#!/usr/bin/env python3
"""The end-to-end cases that only quillo.exe has, run under Wine: wildcard
names, a file held open for writing by another Windows process, sizes that
need both 32-bit halves, refused writes to a pipe and a full disk, a console
versus a redirected standard output, the OEM code page of the failure report,
a fault inside the program, and streams (input=stream) from standard input
of every kind and from files that Windows processes write.

    windows_e2e.py --binary quillo.exe --probe WinProbe.exe [-k SUBSTRING] [-v]

Texts of the running system (error messages, code pages) come from WinProbe,
since Wine's wording differs from Windows'; full paths follow Wine's mapping
of the Unix root to drive Z:.
"""
import argparse
import concurrent.futures
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import tty

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from cases import (BANNER, BIG_STREAM, STREAM_BYTES, STREAMED, Case, Context,  # noqa: E402
                   drain_slowly, error_report, hexed, make_sparse, run_into_closed_pipe,
                   run_to_file as run_to_device)

# Win32 error numbers.
ERROR_SHARING_VIOLATION = 32
ERROR_BROKEN_PIPE = 109
ERROR_DISK_FULL = 112
ERROR_NO_DATA = 232
ERROR_PIPE_NOT_CONNECTED = 233

PROBE = None  # set by main()
WINE_TIMEOUT = 120


# What WinProbe told, by its arguments: the answers do not change during a
# run, and each Wine process is costly under emulation. Threads that ask the
# same question wait for one answer.
_answers = {}
_asking = threading.Lock()


def probe(*args):
    with _asking:
        entry = _answers.setdefault(args, {"lock": threading.Lock()})
    with entry["lock"]:
        if "answer" not in entry:
            done = subprocess.run(["wine", PROBE, *args], stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=WINE_TIMEOUT, check=True)
            entry["answer"] = done.stdout
        return entry["answer"]


def probe_facts(*numbers):
    """Asks for the code pages and the texts of errors `numbers` in one run,
    and keeps the answers as if each had been asked for alone; whoever asks
    for one of them meanwhile waits for this run."""
    keys = [("codepages",)] + [("errortext", str(n)) for n in numbers]
    with _asking:
        entries = [_answers.setdefault(key, {"lock": threading.Lock()}) for key in keys]
    for entry in entries:
        entry["lock"].acquire()
    try:
        pages, _, texts = probe("facts", *map(str, numbers)).partition(b"\n")
        for entry, answer in zip(entries, [pages + b"\n"] + texts.split(b"\0")):
            entry.setdefault("answer", answer)
    finally:
        for entry in entries:
            entry["lock"].release()


def system_text(number):
    """The system's text for an error number, trimmed as a report uses it:
    no trailing blanks, control characters or full stops."""
    return probe("errortext", str(number)).rstrip(bytes(range(0x21)) + b".\x7f")


def code_pages():
    ansi, oem = probe("codepages").split()
    return f"cp{int(ansi)}", f"cp{int(oem)}"


def wine_path(folder, name):
    """The full Windows path Wine gives a file under the Unix root."""
    return "Z:" + os.path.join(folder, name).replace("/", "\\")


def failure_report(kind, message):
    return kind + b"\r\n" + message + b".\r\n\r\n"


def held_file_report(name):
    """The report of an open that fails because another process writes the
    file, converted from the ANSI to the OEM code page as the report is."""
    def expected(context):
        ansi, oem = code_pages()
        message = (b'Cannot open file "' + wine_path(context.folder, name).encode(ansi) + b'". '
                   + system_text(ERROR_SHARING_VIOLATION))
        return failure_report(b"File open error", message).decode(ansi).encode(oem)
    return expected


def hold_open_for_writing(name):
    """A Windows process of the same Wine prefix keeps `name` open for
    writing until its standard input closes (a Linux process would not do:
    Wine's sharing rules hold only between its own processes)."""
    def setup(context):
        holder = subprocess.Popen(["wine", PROBE, "hold", name], cwd=context.folder,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        if holder.stdout.readline().rstrip() != b"held":
            raise RuntimeError(f"WinProbe could not hold {name}")
        context.extra["holder"] = holder
    return setup


def release(context):
    holder = context.extra["holder"]
    holder.stdin.close()
    holder.wait(timeout=WINE_TIMEOUT)


def run_to_file(context, command):
    """Standard output on a disk file, read back afterwards."""
    path = os.path.join(context.folder, "out.bin")
    with open(path, "wb") as out:
        done = subprocess.run(command, cwd=context.folder, stdin=subprocess.DEVNULL,
                              stdout=out, stderr=subprocess.PIPE, timeout=WINE_TIMEOUT)
    with open(path, "rb") as f:
        return done.returncode, f.read(), done.stderr


def run_on_terminal(context, command):
    """Standard output on a terminal, which the program sees as a console.
    Wine's console draws the bytes with escape sequences; what is returned
    is the text they draw on one line."""
    controller, terminal = pty.openpty()
    tty.setraw(terminal)  # the bytes as drawn, without the terminal's own LF to CR LF
    process = subprocess.Popen(command, cwd=context.folder, stdin=subprocess.DEVNULL,
                               stdout=terminal, stderr=subprocess.PIPE)
    os.close(terminal)
    screen = b""
    while True:
        try:
            chunk = os.read(controller, 4096)
        except OSError:  # the terminal is gone once the process has ended
            break
        if not chunk:
            break
        screen += chunk
    os.close(controller)
    err = process.stderr.read()
    code = process.wait(timeout=WINE_TIMEOUT)
    # "ESC [ n C" moves the cursor n places on: blanks on an empty line.
    screen = re.sub(rb"\x1b\[(\d*)C", lambda m: b" " * int(m.group(1) or 1), screen)
    screen = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", screen)
    return code, screen, err


def run_with_stdin_file(name):
    """Standard input is a disk file of the case's folder."""
    def run(context, command):
        with open(os.path.join(context.folder, name), "rb") as stdin:
            done = subprocess.run(command, cwd=context.folder, stdin=stdin, capture_output=True,
                                  timeout=WINE_TIMEOUT)
        return done.returncode, done.stdout, done.stderr
    return run


def run_while_a_windows_writer_opens(context, command):
    """quillo streams big.txt into a pipe that is not read at first, so it
    waits with the file open; meanwhile a Windows process opens the file for
    writing and must get in: Windows refuses a sharing conflict at once, so
    the writer would fail, not wait. Then the pipe is read to its end."""
    reader, writer = os.pipe()
    process = subprocess.Popen(command, cwd=context.folder, stdin=subprocess.DEVNULL,
                               stdout=writer, stderr=subprocess.PIPE)
    os.close(writer)
    try:
        readable, _, _ = select.select([reader], [], [], WINE_TIMEOUT)
        if not readable:
            raise RuntimeError("quillo wrote nothing")
        hold_open_for_writing("big.txt")(context)
        release(context)
    finally:
        received = []
        thread = drain_slowly(reader, received, pause=0)
        code = process.wait(timeout=WINE_TIMEOUT)
        err = process.stderr.read()
        thread.join(timeout=60)
        os.close(reader)
    return code, b"".join(received), err


def run_probe_crash(context, command):
    done = subprocess.run(["wine", PROBE, "crash"], cwd=context.folder, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=WINE_TIMEOUT)
    # The address varies from build to build; everything else is fixed.
    err = re.sub(rb"at address [0-9A-F]+\.", b"at address ADDRESS.", done.stderr)
    return done.returncode, done.stdout, err


def make_subfolder_file(folder, name, content):
    def setup(context):
        os.mkdir(os.path.join(context.folder, folder))
        with open(os.path.join(context.folder, folder, name), "wb") as f:
            f.write(content)
    return setup


def non_ascii_argument(context):
    """ "Aé" given as a Unix (UTF-8) argument reaches the program in the ANSI
    code page, and each of those bytes is an ISO-8859-1 character."""
    ansi, _ = code_pages()
    return hexed(b"".join(chr(b).encode("utf-8") for b in "A\u00e9".encode(ansi)))


def refused_pipe_write(context):
    """Windows documents 232 and 109 for a pipe whose reader has gone; Wine
    gives 233. Any of them is a refused write."""
    return tuple(failure_report(b"Write error", system_text(n))
                 for n in (ERROR_NO_DATA, ERROR_BROKEN_PIPE, ERROR_PIPE_NOT_CONNECTED))


BIG = b"x" * 200000

CASES = [
    # Wildcards: the directory search would match them, the open never could.
    Case("wildcard star", ["@ab*.txt"], error_report(b"File missing? (ab*.txt)"), code=1,
         files={"abc.txt": b"x"}),
    Case("wildcard question mark", ["@a?c.txt"], error_report(b"File missing? (a?c.txt)"), code=1,
         files={"abc.txt": b"x"}),
    Case("wildcard alone", ["@*"], error_report(b"File missing? (*)"), code=1, files={"abc.txt": b"x"}),
    Case("slashes in a name", ["@sub/in.txt"], b"x\r\n", setup=make_subfolder_file("sub", "in.txt", b"x")),

    # Sizes in two 32-bit halves: neither half alone is the size.
    Case("4 GiB sparse file (low half 0)", ["@huge.bin"], error_report(b"Filesize to large? (huge.bin)"),
         code=1, setup=make_sparse("huge.bin", 1 << 32)),
    Case("3,000,000,000-byte sparse file (low half above 2^31)", ["@huge.bin"],
         error_report(b"Filesize to large? (huge.bin)"), code=1, setup=make_sparse("huge.bin", 3000000000)),

    # Another process writes the file: the sharing violation, reported on
    # standard error in the OEM code page (the name's "é" included).
    Case("file held open for writing", ["@held.txt", "never"], b"", held_file_report("held.txt"), code=1,
         files={"held.txt": b"abc"}, setup=hold_open_for_writing("held.txt"), teardown=release),
    Case("report in the OEM code page", ["@h\u00e9ld.txt".encode("utf-8")], b"", held_file_report("h\u00e9ld.txt"),
         code=1, files={"h\u00e9ld.txt": b"abc"}, setup=hold_open_for_writing("h\u00e9ld.txt"), teardown=release),

    # Arguments arrive in the ANSI code page.
    Case("non-ASCII argument", ["-h", "A\u00e9".encode("utf-8")], non_ascii_argument),

    # Standard output: console, disk file, character device, refused writes.
    Case("console output", ["-h", "abc"], b"61 62 63 ", run=run_on_terminal),
    Case("error report on a console", ["-q", "@"], b"ERROR!\r\nFilename empty?", code=1, run=run_on_terminal),
    Case("redirected to a file", ["-h", "abc"], b"61 62 63 ", run=run_to_file),
    Case("banner redirected to a file", ["@"], error_report(b"Filename empty?"), code=1, run=run_to_file),
    Case("character device that is no console", ["abc"], None, b"", run=run_to_device("/dev/null")),
    Case("full disk", ["abc"], None, lambda c: failure_report(b"Write error", system_text(ERROR_DISK_FULL)),
         code=1, run=run_to_device("/dev/full")),
    Case("closed pipe", ["@big.txt"], None, refused_pipe_write, code=1, files={"big.txt": BIG},
         run=run_into_closed_pipe),

    # Streams (input=stream), besides the shared table's standard input pipes:
    # standard input on a disk file and the null device; files held or opened
    # by Windows writers.
    Case("stream from standard input on a disk file", ["input=stream", "@-"], STREAMED,
         files={"in.txt": STREAM_BYTES}, run=run_with_stdin_file("in.txt")),
    Case("stream of standard input on the null device writes nothing", ["input=stream", "@-"], b""),
    Case("stream of a file named dash", ["input=stream", "@.\\-"], b"dash", files={"-": b"dash"}),
    Case("stream of a file held open for writing", ["input=stream", "@held.txt"], b"",
         held_file_report("held.txt"), code=1, files={"held.txt": b"abc"},
         setup=hold_open_for_writing("held.txt"), teardown=release),
    Case("a Windows writer is not kept out while a file is streamed", ["-q", "input=stream", "@big.txt"],
         BIG_STREAM, files={"big.txt": BIG_STREAM}, run=run_while_a_windows_writer_opens),

    # A fault in the program: the report and exit code 1, no crash dialog.
    Case("access violation", [], b"", failure_report(b"Unexpected error", b"Exception C0000005 at address ADDRESS"),
         code=1, run=run_probe_crash),
]


def run_case(case, binary, folder):
    for name, content in case.files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)
    context = Context(binary=binary, wine=True, folder=folder)
    if case.setup:
        case.setup(context)
    try:
        command = ["wine", binary] + [a if isinstance(a, bytes) else a.encode("latin-1") for a in case.args]
        if case.run:
            code, out, err = case.run(context, command)
        else:
            done = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL, capture_output=True,
                                  timeout=WINE_TIMEOUT)
            code, out, err = done.returncode, done.stdout, done.stderr
    finally:
        if case.teardown:
            case.teardown(context)
    expected_out = case.out(context) if callable(case.out) else case.out
    expected_err = case.err(context) if callable(case.err) else case.err
    problems = []
    if code != case.code:
        # With what the run wrote to standard error, checked or not: an
        # unforeseen exit code may be quillo's failure report or Wine's own.
        problems.append(f"exit code {code}, expected {case.code}; stderr {err!r}")
    if expected_out is not None and out != expected_out:
        problems.append(f"stdout\n    got      {out!r}\n    expected {expected_out!r}")
    # A tuple lists every stderr that is right.
    allowed = expected_err if isinstance(expected_err, tuple) else (expected_err,)
    if expected_err is not None and err not in allowed:
        problems.append(f"stderr\n    got      {err!r}\n    expected {' or '.join(map(repr, allowed))}")
    return problems


def run_in_folder(case, binary):
    folder = tempfile.mkdtemp(prefix="quillo-win-e2e-")
    try:
        return run_case(case, binary, folder)
    except (OSError, RuntimeError, subprocess.SubprocessError) as error:
        return [f"{type(error).__name__}: {error}"]  # the other cases still run
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def run_cases(cases, binary, verbose, workers=1):
    """Runs the cases, `workers` at a time, each in a folder of its own, and
    prints each failure (and with `verbose` each pass) in the table's order.
    Returns the number of failed cases."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        results = [pool.submit(run_in_folder, case, binary) for case in cases]
        failed = 0
        for case, result in zip(cases, results):
            problems = result.result()
            if problems:
                failed += 1
                print(f"FAIL {case.name}: " + "\n  ".join(problems), flush=True)
            elif verbose:
                print(f"ok   {case.name}", flush=True)
    return failed


def main():
    global PROBE
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("-k", default="", help="only cases whose name holds this")
    parser.add_argument("-v", action="store_true")
    options = parser.parse_args()
    PROBE = os.path.abspath(options.probe)

    chosen = [case for case in CASES if options.k in case.name]
    failed = run_cases(chosen, os.path.abspath(options.binary), options.v)
    print(f"{len(chosen) - failed} of {len(chosen)} Windows end-to-end cases passed")
    return 1 if failed or not chosen else 0


if __name__ == "__main__":
    sys.exit(main())
