#!/usr/bin/env bash
# A short fuzzing run: builds the libFuzzer targets (preset "fuzz": clang,
# AddressSanitizer + UBSan) and runs each one for a bounded time on a copy of
# its seed corpus. A mismatch with the reference, a crash, a sanitizer report,
# a hang (over 10 s on one input) or a leak fails the suite.
# QUILLO_FUZZ_SECONDS sets the time per target (default 20 s; 10 targets).
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${QUILLO_FUZZ_SECONDS:-20}

# libFuzzer comes with clang's runtime libraries; without them there is nothing
# to run here.
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: skipped, clang++ is not installed"
  exit 0
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' > "$probe/probe.cc"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cc" -o "$probe/probe" >/dev/null 2>&1; then
  echo "fuzz: skipped, clang++ cannot link libFuzzer here (libclang-rt-dev missing?)"
  exit 0
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)"

work=build/fuzz-run
rm -rf "$work"
failed=0
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  mkdir -p "$work/$target/corpus" "$work/$target/artifacts"
  cp "$corpus"* "$work/$target/corpus/"
  echo "-- $target (${seconds}s)"
  if build/fuzz/fuzz/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/$target/artifacts/" "$work/$target/corpus" \
      > "$work/$target/log" 2>&1; then
    grep -E '^stat::number_of_executed_units' "$work/$target/log" || true
  else
    echo "FAILED: $target (log and input in $work/$target)"
    grep -A4 -E 'MISMATCH|ERROR:|runtime error' "$work/$target/log" | head -20 || true
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "fuzz: every target ran ${seconds}s without a finding"
