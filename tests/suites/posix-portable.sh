#!/usr/bin/env bash
# The portable POSIX build, as macOS and the BSDs get it, built and tested
# here: preset posix-portable (QUILLO_LINUX_FEATURES=OFF, warnings as errors)
# makes none of the calls that only Linux has, so input files are read, never
# mapped, and no read lease refuses a file open for writing elsewhere.
# - the platform half calls nothing outside POSIX and the C library;
# - the whole CTest suite of the preset: unit tests, the platform half's tests
#   of that fallback on real files, the fuzz corpora's replay;
# - the end-to-end table against its quillo, with the cases of a build without
#   read leases.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tests/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
started=$SECONDS
build=build/posix-portable

cmake --preset posix-portable >/dev/null
cmake --build --preset posix-portable -j "$jobs"

# Every function the platform half takes from the system: a Linux-only call
# (mremap, madvise, memfd_create, sendfile, ...) that slipped past its feature
# test would show here. C++ run-time symbols are left out.
allowed='_exit close fstat getcwd isatty memcpy memmove memset mmap munmap open poll read
         signal stat strerror strlen write __errno_location'
used=$(nm -u "$build/libquillo_platform.a" | awk '{print $2}' \
  | grep -v -e '^_Z' -e '^__cxa_' -e '^__gxx_' -e '^_Unwind_' -e '^__stack_chk_fail$' | sort -u)
[ -n "$used" ] || { echo "FAIL nm found no system calls in $build/libquillo_platform.a"; exit 1; }
for symbol in $used; do
  [[ " $(echo $allowed) " == *" $symbol "* ]] || { echo "FAIL the portable platform half calls $symbol"; exit 1; }
done
echo "-- platform half calls only: $(echo $used)"

ctest --preset posix-portable -j "$jobs" -E '^e2e$'
python3 tests/e2e/run_e2e.py --binary "$build/quillo" --no-read-leases
echo "posix-portable: all checks passed in $((SECONDS - started)) s"
