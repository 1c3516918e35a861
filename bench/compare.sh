#!/usr/bin/env bash
# Whole-process speed of quillo on 8 MiB corpora, side by side with cat, iconv
# and Python / Perl one-liners; see bench/README.md.
#
#   bench/compare.sh [--scaling] [--corpora ascii,latin1,...] [--rounds N] [--runs N] [--warmup N]
#
# Builds the release binary in build/bench-release (or measures $QUILLO when
# set, described in the report by $QUILLO_LABEL), keeps corpora and raw
# hyperfine files in build/bench-compare and writes the report and plots to
# bench/results.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
for tool in hyperfine gnuplot iconv perl cmake; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
[ -x /usr/bin/time ] || missing+=("/usr/bin/time")
if [ ${#missing[@]} -ne 0 ]; then
  echo "missing: ${missing[*]} (apt-get install hyperfine gnuplot-nox time perl libc-bin cmake)" >&2
  exit 1
fi

if [ -z "${QUILLO:-}" ]; then
  cmake --preset default -B build/bench-release -DQUILLO_TESTS=OFF >/dev/null
  cmake --build build/bench-release --target quillo -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
  QUILLO=build/bench-release/quillo
fi

# Debian's interpreter: the Python peers are timed with the one that runs this.
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
label=()
[ -n "${QUILLO_LABEL:-}" ] && label=(--label "$QUILLO_LABEL")
exec "$python" bench/compare.py --quillo "$QUILLO" "${label[@]}" --work build/bench-compare --results bench/results "$@"
