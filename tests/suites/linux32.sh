#!/usr/bin/env bash
# The portable core for 32-bit x86 Linux: everything but the platform halves,
# with its unit tests on the fake platform half, the reference implementations'
# tests and the fuzz corpora's replay, cross-built with Debian's i686 compiler
# and run under qemu-i386 user-mode emulation (which needs neither root nor
# binfmt_misc: CTest starts each static test program through the emulator).
# A 32-bit size_t and pointer meet the scan, the closer search and the size
# checks here. Built twice: with SSE2 (the vector scan, as quillo.exe has it)
# and without (the portable scan).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tests/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)

if [ ! -x /usr/bin/qemu-i386-static ]; then
  echo "linux32: no 32-bit emulation here (no /usr/bin/qemu-i386-static); skipped"
  [ "${CI-}" = true ] && exit 1
  exit 0
fi

for preset in linux-i686:vector linux-i686-scalar:scalar; do
  scan=${preset#*:} preset=${preset%:*}
  echo "-- $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  bash tests/emulation/check-vector-scan.sh i686-linux-gnu-objdump "build/$preset/libquillo.a" "$scan"
  ctest --preset "$preset" -j "$jobs"
done
