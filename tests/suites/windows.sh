#!/usr/bin/env bash
# quillo.exe: cross-builds the 32-bit Windows program with mingw-w64, checks
# the .exe as a file (version record, icon, imports, SSE2 scan), then tests in
# two parts:
#
# 1. The unit tests, the shared end-to-end table and the Windows-only cases
#    run on the x86-64 build of the same sources under 64-bit Wine. The CI
#    kernels start no 32-bit program; under emulation this part would take
#    hours, so it runs here whatever the machine could do.
# 2. The shipped i686 quillo.exe, taken from the Windows zip, runs a small set
#    of cases (tests/windows/emulated_e2e.py) under 32-bit Wine, every 32-bit
#    program going through qemu-i386 user-mode emulation
#    (tests/emulation/run-emulated.sh). Where the emulator cannot be set up,
#    one line says why; that fails under CI=true and is a skip elsewhere.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tests/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)

cmake --preset windows-i686 >/dev/null
cmake --build --preset windows-i686 -j "$jobs"
/usr/bin/python3 tests/windows/check_exe.py build/windows-i686/quillo.exe --machine i386 --icon res/quillo.ico
bash tests/emulation/check-vector-scan.sh i686-w64-mingw32-objdump build/windows-i686/libquillo.a vector

scratch=$(mktemp -d /tmp/quillo-windows.XXXXXX)
cleanup() {
  local prefix
  for prefix in "$scratch/prefix" "$scratch/prefix32"; do
    [ -d "$prefix" ] && { WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true; }
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

# Part 1: the x86-64 build under 64-bit Wine.
preset=windows-x86_64
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
(
  export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # "wine" is the 64-bit loader (tests/windows/wine64.sh says why and what
  # else it does).
  mkdir -p "$scratch/bin"
  ln -s "$PWD/tests/windows/wine64.sh" "$scratch/bin/wine"
  export PATH="$scratch/bin:$PATH" WINELOADER=/usr/lib/wine/wine64
  # Warm-up, every descriptor on /dev/null: a new prefix writes configuration
  # notes to standard error, and Wine's background services would otherwise
  # keep the first test's standard error open (CTest then waits for them).
  mkdir -p "$WINEPREFIX"
  ( wineserver -p && wine wineboot -i ) </dev/null >/dev/null 2>&1
  ctest --preset "$preset" --timeout 120 -j "$jobs"
  wineserver -k || true
)

# Part 2: the shipped i686 quillo.exe under emulated 32-bit Wine.
cmake --build --preset windows-i686 --target package
zip=build/windows-i686/quillo-1.0.0-win32.zip
if [ ! -f "$zip" ]; then
  echo "FAIL the Windows zip $zip was not made"
  exit 1
fi
started=$SECONDS
set +e
# A bound on the whole part, far above its usual time: a hung Wine process
# ends the run instead of the CI job.
WINEPREFIX="$scratch/prefix32" timeout --kill-after=30 1800 \
  bash tests/emulation/run-emulated.sh /usr/bin/python3 tests/windows/emulated_e2e.py \
  --zip "$zip" --probe build/windows-i686/tests/windows/WinProbe.exe -v
code=$?
set -e
echo "emulated 32-bit part: $((SECONDS - started)) s"
if [ "$code" -eq 125 ]; then
  # run-emulated.sh has said why, on one line.
  [ "${CI-}" = true ] && exit 1
  exit 0
fi
exit "$code"
