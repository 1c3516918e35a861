#!/usr/bin/env python3
"""Writes a zip of a folder that depends only on the files' names, contents
and modes: members sorted by name, one time stamp for all of them, no owner
or extra time fields.

    reproducible_zip.py OUTPUT FOLDER EPOCH

Every member's name starts with the folder's own name.
"""
import os
import sys
import time
import zipfile


def main():
    output, folder, epoch = sys.argv[1], os.path.abspath(sys.argv[2]), int(sys.argv[3])
    # A zip time has two-second steps and starts in 1980.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    top = os.path.basename(folder)
    paths = []
    for root, _, files in os.walk(folder):
        paths.extend(os.path.join(root, name) for name in files)
    with zipfile.ZipFile(output, "w") as archive:
        for path in sorted(paths, key=lambda p: os.path.relpath(p, folder).encode()):
            name = top + "/" + os.path.relpath(path, folder).replace(os.sep, "/")
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 3  # Unix, so that the mode below counts
            info.external_attr = (os.stat(path).st_mode & 0o777 | 0o100000) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                archive.writestr(info, f.read(), compresslevel=9)


if __name__ == "__main__":
    main()
