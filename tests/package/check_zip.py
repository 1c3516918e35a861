#!/usr/bin/env python3
"""Checks the Windows zip as a user unpacks it.

    check_zip.py ZIP --epoch SECONDS --manual TEXT --source DIR

- exactly the members quillo.exe, quillo.txt, README.txt and LICENSE.txt, all in
  one folder named after the zip, in sorted order;
- every member stamped with the same time (EPOCH, as a zip stores it), with
  fixed modes, made on Unix (so the modes count), and without extra fields
  (owners, further time stamps) that would differ between builds;
- the text files with CR LF line ends only, no overstrike or escape sequences,
  and each the CR LF form of its source: README.md, LICENSE and the manual
  page as rendered to plain text (TEXT, LF line ends);
- quillo.exe a PE program (the version record and the rest are checked by
  tests/windows/check_exe.py).
"""
import argparse
import os
import sys
import time
import zipfile

EXECUTABLE, TEXT = 0o100755, 0o100644


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zip")
    parser.add_argument("--epoch", type=int, required=True)
    parser.add_argument("--manual", required=True, help="the manual rendered as plain text, LF line ends")
    parser.add_argument("--source", required=True, help="the source tree")
    options = parser.parse_args()

    top = os.path.basename(options.zip)[: -len(".zip")]
    with open(options.manual, "rb") as f:
        manual = f.read()
    with open(os.path.join(options.source, "README.md"), "rb") as f:
        readme = f.read()
    with open(os.path.join(options.source, "LICENSE"), "rb") as f:
        licence = f.read()
    expected = {
        f"{top}/LICENSE.txt": (TEXT, licence),
        f"{top}/README.txt": (TEXT, readme),
        f"{top}/quillo.exe": (EXECUTABLE, None),
        f"{top}/quillo.txt": (TEXT, manual),
    }
    stamp = time.gmtime(options.epoch)[:6]
    # A zip time has two-second steps.
    stamp = stamp[:5] + (stamp[5] // 2 * 2,)

    problems = []
    with zipfile.ZipFile(options.zip) as archive:
        infos = archive.infolist()
        names = [info.filename for info in infos]
        if names != sorted(expected):
            problems.append(f"members {names}, expected {sorted(expected)}")
        if archive.testzip() is not None:
            problems.append("a member fails its CRC check")
        for info in infos:
            if info.filename not in expected:
                continue
            mode, source = expected[info.filename]
            if info.date_time != stamp:
                problems.append(f"{info.filename}: time {info.date_time}, expected {stamp}")
            if info.create_system != 3 or info.external_attr >> 16 != mode:
                problems.append(f"{info.filename}: mode {info.external_attr >> 16:o} made on system "
                                f"{info.create_system}, expected {mode:o} made on Unix (3)")
            if info.extra:
                problems.append(f"{info.filename}: extra fields {info.extra.hex()}")
            data = archive.read(info)
            if source is None:
                if data[:2] != b"MZ":
                    problems.append(f"{info.filename}: not a Windows program")
                continue
            if b"\b" in data or b"\x1b" in data:
                problems.append(f"{info.filename}: overstrike or escape sequences")
            if not data.endswith(b"\r\n") or data.count(b"\n") != data.count(b"\r\n") \
                    or data.count(b"\r") != data.count(b"\r\n"):
                problems.append(f"{info.filename}: not every line ends with CR LF")
            if data != source.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n"):
                problems.append(f"{info.filename}: not its source with CR LF")

    for problem in problems:
        print("FAIL " + problem)
    print(f"{options.zip}: {'ok' if not problems else str(len(problems)) + ' problems'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
