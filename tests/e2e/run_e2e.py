#!/usr/bin/env python3
"""Runs the built quillo as a process and checks its exact stdout bytes,
stderr and exit code for every case of cases.py.

    run_e2e.py --binary build/ci/quillo [--wine | --emulator PROGRAM] [--sanitized] [--no-read-leases] [-k SUBSTRING] [-v]

Fixture files are written at run time into a fresh folder that is the
current folder of each run, so no line-end conversion can touch them.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402


def show(data):
    if data is None:
        return "None"
    text = data.hex(" ").upper()
    return text if len(text) <= 400 else text[:400] + f"... ({len(data)} bytes)"


def run_case(case, binary, wine, emulator, folder):
    for name, content in case.files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)
    context = cases.Context(binary=binary, wine=wine, folder=folder)
    if case.setup:
        case.setup(context)
    try:
        runner = ["wine"] if wine else [emulator] if emulator else []
        command = runner + [binary] + [
            a if isinstance(a, bytes) else a.encode("latin-1") for a in case.args
        ]
        if case.run:
            code, out, err = case.run(context, command)
        else:
            # Wine has been seen to fail to start a program on a new CI
            # machine, in silence. A run under Wine that ends with another
            # status than the case expects and writes nothing at all is tried
            # again, twice at most; a program that really does that still fails.
            for attempt in range(3 if wine else 1):
                done = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL,
                                      capture_output=True, timeout=120,
                                      preexec_fn=case.preexec)
                code, out, err = done.returncode, done.stdout, done.stderr
                if code == case.code or out or err:
                    break
                print(f"note {case.name}: Wine ended with status {code} and wrote nothing (try {attempt + 1})")
    finally:
        if case.teardown:
            case.teardown(context)
    expected_out = case.out(context) if callable(case.out) else case.out
    expected_err = case.err(context) if callable(case.err) else case.err
    problems = []
    if code != case.code:
        problems.append(f"exit code {code}, expected {case.code}")
    if expected_out is not None and out != expected_out:
        problems.append(f"stdout\n    got      {show(out)}\n    expected {show(expected_out)}")
    if expected_err is not None and err != expected_err:
        problems.append(f"stderr\n    got      {err!r}\n    expected {expected_err!r}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    runner = parser.add_mutually_exclusive_group()
    runner.add_argument("--wine", action="store_true", help="run a Windows .exe under Wine")
    runner.add_argument("--emulator", help="run a Linux program of another processor under this "
                        "user-mode emulator (qemu-aarch64-static)")
    parser.add_argument("--sanitized", action="store_true",
                        help="the binary runs under AddressSanitizer: skip cases that limit memory")
    parser.add_argument("--no-read-leases", action="store_true",
                        help="the binary is the portable POSIX build, which reads every file without a read lease")
    parser.add_argument("-k", default="", help="only cases whose name holds this")
    parser.add_argument("-v", action="store_true")
    options = parser.parse_args()
    binary = os.path.abspath(options.binary)
    platform = "windows" if options.wine else "linux"

    failed = 0
    ran = 0
    skipped = []
    for case in cases.CASES:
        if options.k not in case.name or platform not in case.platforms:
            continue
        if options.sanitized and not case.sanitizers:
            continue
        if options.emulator and not case.emulated:
            skipped.append(case.name)
            continue
        if case.read_leases is not None and case.read_leases == options.no_read_leases:
            continue
        folder = tempfile.mkdtemp(prefix="quillo-e2e-")
        try:
            problems = run_case(case, binary, options.wine, options.emulator, folder)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        ran += 1
        if problems:
            failed += 1
            print(f"FAIL {case.name}: " + "\n  ".join(problems))
        elif options.v:
            print(f"ok   {case.name}")
    for name in skipped:
        print(f"not run under the emulator: {name}")
    print(f"{ran - failed} of {ran} end-to-end cases passed")
    return 1 if failed or ran == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
