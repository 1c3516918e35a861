#!/usr/bin/python3
"""Reads quillo.exe back with pefile: its version record, its icon, what it
imports and what kind of program it is.

    check_exe.py EXE --machine i386|amd64 --icon ICO

Runs with Debian's /usr/bin/python3, where python3-pefile is installed.
"""
import argparse
import struct
import sys

import pefile

STRINGS = {
    "FileDescription": "QUILLO: Simple unicode code points command line encoder",
    "InternalName": "QUILLO",
    "ProductName": "quillo",
    "FileVersion": "1.0",
    "ProductVersion": "1.0",
    "OriginalFilename": "quillo.exe",
}
# Values of the project's own choosing: present and not empty.
OWN_STRINGS = ("CompanyName", "LegalCopyright", "Comments")
# Language neutral and U.S. English, each with code page 1252.
BLOCKS = ("000004E4", "040904E4")
# What a statically linked quillo.exe may import, and nothing else.
ALLOWED_DLLS = {"KERNEL32.DLL", "USER32.DLL", "MSVCRT.DLL"}
MACHINES = {"i386": 0x014C, "amd64": 0x8664}


def check(pe, machine, icon_path):
    problems = []

    def expect(what, got, wanted):
        if got != wanted:
            problems.append(f"{what}: got {got!r}, expected {wanted!r}")

    expect("machine", pe.FILE_HEADER.Machine, MACHINES[machine])
    expect("subsystem", pe.OPTIONAL_HEADER.Subsystem, 3)  # IMAGE_SUBSYSTEM_WINDOWS_CUI

    imports = {entry.dll.decode().upper() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])}
    if not imports or not imports <= ALLOWED_DLLS:
        problems.append(f"imports {sorted(imports)}, allowed {sorted(ALLOWED_DLLS)}")

    fixed = pe.VS_FIXEDFILEINFO[0] if getattr(pe, "VS_FIXEDFILEINFO", None) else None
    if fixed is None:
        problems.append("no VS_FIXEDFILEINFO")
    else:
        # 1.0.0.0: major.minor in the high word, build.revision in the low one.
        expect("file version", (fixed.FileVersionMS, fixed.FileVersionLS), (0x00010000, 0))
        expect("product version", (fixed.ProductVersionMS, fixed.ProductVersionLS), (0x00010000, 0))

    tables = {}
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            if entry.Key == b"StringFileInfo":
                for table in entry.StringTable:
                    tables[table.LangID.decode().upper()] = {
                        k.decode(): v.decode("cp1252") for k, v in table.entries.items()}
    for block in BLOCKS:
        strings = tables.get(block)
        if strings is None:
            problems.append(f"no string block {block} (found {sorted(tables)})")
            continue
        for key, wanted in STRINGS.items():
            expect(f"{block} {key}", strings.get(key), wanted)
        for key in OWN_STRINGS:
            if not strings.get(key, "").strip():
                problems.append(f"{block} {key} missing or empty")

    # The icon group must hold the images of the project's .ico, byte for byte.
    with open(icon_path, "rb") as f:
        ico = f.read()
    _, _, count = struct.unpack_from("<HHH", ico, 0)
    wanted_images = []
    for i in range(count):
        size, offset = struct.unpack_from("<II", ico, 6 + 16 * i + 8)
        wanted_images.append(ico[offset:offset + size])
    got_images = []
    resources = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for kind in resources.entries if resources else []:
        if kind.id == pefile.RESOURCE_TYPE["RT_ICON"]:
            for name in kind.directory.entries:
                for language in name.directory.entries:
                    got_images.append(pe.get_data(language.data.struct.OffsetToData, language.data.struct.Size))
    if sorted(got_images) != sorted(wanted_images):
        problems.append(f"icon images: {len(got_images)} in the .exe do not match the {count} of {icon_path}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("--machine", choices=sorted(MACHINES), required=True)
    parser.add_argument("--icon", required=True)
    options = parser.parse_args()
    problems = check(pefile.PE(options.exe), options.machine, options.icon)
    for problem in problems:
        print("FAIL " + problem)
    print(f"{options.exe}: {'ok' if not problems else str(len(problems)) + ' problems'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
