#!/usr/bin/env bash
# quillo for 64-bit ARM Linux: cross-built with clang over Debian's arm64
# libraries (preset linux-aarch64, warnings as errors, static programs) and
# run under qemu-aarch64 user-mode emulation, which needs neither root nor
# binfmt_misc:
# - the unit tests on the fake platform half, the POSIX half's tests on real
#   files, the reference implementations' tests and the fuzz corpora's replay
#   (CTest starts each test program through the emulator);
# - the shared end-to-end table (tests/e2e/) against the aarch64 quillo;
# - the arm64 Debian package: built twice and compared byte for byte, held to
#   the amd64 package's checks and lintian (tests/package/check_deb.sh), then
#   unpacked and its quillo run on the end-to-end table.
# Under CI=true a missing emulator is a failure; elsewhere it skips.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tests/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
started=$SECONDS
preset=linux-aarch64
emulator=/usr/bin/qemu-aarch64-static

if [ ! -x "$emulator" ]; then
  echo "aarch64: no 64-bit ARM emulation here (no $emulator); skipped"
  [ "${CI-}" = true ] && exit 1
  exit 0
fi

scratch=$(mktemp -d /tmp/quillo-aarch64.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
# fail, step and quietly.
source tests/lib/steps.sh

step "build ($preset)"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
file -b "build/$preset/quillo" | grep -q '^ELF 64-bit LSB executable, ARM aarch64, .*statically linked' \
  || fail "build/$preset/quillo: $(file -b "build/$preset/quillo")"

# The NEON scan is compiled (NEON is always there on 64-bit ARM), so the
# tests below hold it against the portable scan.
bash tests/emulation/check-vector-scan.sh llvm-objdump "build/$preset/libquillo.a" vector

step "unit, platform, reference and fuzz replay tests under qemu-aarch64"
ctest --preset "$preset" -j "$jobs"

step "end-to-end table under qemu-aarch64"
python3 tests/e2e/run_e2e.py --binary "build/$preset/quillo" --emulator "$emulator"

step "arm64 package: two builds"
# The first from the build just tested, the second from clean with nothing
# but the program: the package may depend on neither the build folder nor the
# tests being built.
quietly "$scratch/deb-a.log" cmake --build --preset "$preset" -j "$jobs" --target package
quietly "$scratch/deb-b.log" cmake --preset "$preset" -B "$scratch/deb-b" -DQUILLO_TESTS=OFF -DQUILLO_FUZZ_REPLAY=OFF
quietly "$scratch/deb-b.log" cmake --build "$scratch/deb-b" -j "$jobs" --target package
deb=build/$preset/quillo_1.0.0_arm64.deb
[ -f "$deb" ] || fail "no $deb"
cmp "$deb" "$scratch/deb-b/quillo_1.0.0_arm64.deb" || fail "two builds of one commit give different .deb files"
echo "   $deb: two builds identical"

step "arm64 package: control fields, contents and lintian"
bash tests/package/check_deb.sh "$deb" arm64

step "arm64 package: its quillo on the end-to-end table under qemu-aarch64"
dpkg-deb -x "$deb" "$scratch/unpacked"
python3 tests/e2e/run_e2e.py --binary "$scratch/unpacked/usr/bin/quillo" --emulator "$emulator"

echo "   ($step_name: $((SECONDS - step_start)) s)"
echo "aarch64: all checks passed in $((SECONDS - started)) s"
