#!/usr/bin/env bash
# quillo.exe: cross-builds the 32-bit Windows program with mingw-w64, checks
# the .exe as a file (version record, icon, imports), and runs the unit tests,
# the shared end-to-end table and the Windows-only cases under Wine.
#
# A kernel without 32-bit support (ia32 emulation off) cannot start 32-bit
# Wine at all. There the same sources are built for x86-64 and tested under
# 64-bit Wine, and the i686 quillo.exe is still built and checked as a file.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tests/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)

cmake --preset windows-i686 >/dev/null
cmake --build --preset windows-i686 -j "$jobs"

scratch=$(mktemp -d /tmp/quillo-windows.XXXXXX)
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  preset=windows-i686
else
  echo "note: this kernel starts no 32-bit programs; testing the x86-64 build under 64-bit Wine," \
       "and checking the i686 quillo.exe as a file"
  /usr/bin/python3 tests/windows/check_exe.py build/windows-i686/quillo.exe --machine i386 --icon res/quillo.ico
  preset=windows-x86_64
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  # Debian's "wine" command prefers the 32-bit loader whenever it is installed.
  mkdir -p "$scratch/bin"
  printf '#!/bin/sh\nexec /usr/lib/wine/wine64 "$@"\n' >"$scratch/bin/wine"
  chmod +x "$scratch/bin/wine"
  export PATH="$scratch/bin:$PATH" WINELOADER=/usr/lib/wine/wine64
fi

# Warm-up, every descriptor on /dev/null: a new prefix writes configuration
# notes to standard error, and Wine's background services would otherwise keep
# the first test's standard error open (CTest then waits for them).
mkdir -p "$WINEPREFIX"
( wineserver -p && wine wineboot -i ) </dev/null >/dev/null 2>&1

ctest --preset "$preset" --timeout 120 -j "$jobs"
