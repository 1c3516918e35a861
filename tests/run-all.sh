#!/usr/bin/env bash
# Builds and runs every test suite: the Linux build (warnings as errors), the
# same under AddressSanitizer + UBSan, then the other suites in tests/suites/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tests/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
for preset in ci asan; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

# Further suites (the Windows build under Wine, short fuzzing runs), each a
# script of its own.
for suite in tests/suites/*.sh; do
  [ -e "$suite" ] || continue
  echo "== $(basename "$suite" .sh)"
  bash "$suite"
done
echo "All tests passed."
