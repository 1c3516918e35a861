#!/usr/bin/env bash
# Where quillo spends its time on one corpus of the comparison, by perf.
#
#   bench/profile.sh CORPUS [quillo options such as -h]
#
# CORPUS is a name from bench/corpora.py (ascii, latin1, mixed, esc-u, esc-ref,
# adversarial, json-ascii, html-dec, html-hex, each also with -lf). Profiles
# $QUILLO, by default the release build that bench/compare.sh makes
# (build/bench-release/quillo), over 10 runs with the output going to
# /dev/null, and prints the symbols that hold the samples.
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${1:?usage: bench/profile.sh CORPUS [quillo options]}
shift
quillo=${QUILLO:-build/bench-release/quillo}
file=$(bench/corpus_file.sh "$corpus")

# Hardware counters are often missing in virtual machines; the timer still samples.
event=cycles
case "$(perf stat -e cycles true 2>&1)" in *"not supported"*) event=cpu-clock ;; esac
data=build/bench-compare/perf-$corpus.data
runs=$(printf '"%s" %s "@%s" > /dev/null; ' "$quillo" "$*" "$file")
perf record -q -e "$event" -F 10000 -o "$data" -- sh -c "for i in 1 2 3 4 5 6 7 8 9 10; do $runs done"
echo "== $corpus ${*:-raw}: event $event, 10 runs"
perf report -i "$data" --stdio --no-children --sort dso,symbol --percent-limit 0.5 2>/dev/null |
  grep -v "^#" | sed -e "/^$/d" -e "s/[[:space:]-]*$//"
