#!/usr/bin/env bash
# Which branches of quillo mispredict on one corpus, by cachegrind's branch
# simulation. Virtual machines rarely give the processor's own counters; the
# simulated predictor is simpler than a real one, but a branch on random data
# (the kind of the next escape, the length of a code point) mispredicts in
# both, and those are what this finds.
#
#   bench/branches.sh CORPUS [quillo options such as -h]
#
# CORPUS is a name from bench/corpora.py. Builds the release build with debug
# lines in build/bench-branches (the same code as the release build), runs it
# once on the 8 MiB corpus with the output going to /dev/null, and prints the
# totals and the source lines with the most mispredicted conditional branches.
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${1:?usage: bench/branches.sh CORPUS [quillo options]}
shift
command -v valgrind >/dev/null || { echo "missing: valgrind (apt-get install valgrind)" >&2; exit 1; }
file=$(bench/corpus_file.sh "$corpus")

cmake --preset default -B build/bench-branches -DQUILLO_TESTS=OFF -DCMAKE_CXX_FLAGS=-g >/dev/null
cmake --build build/bench-branches --target quillo -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
out=build/bench-branches/cachegrind-$corpus.out
valgrind --tool=cachegrind --cache-sim=no --branch-sim=yes --cachegrind-out-file="$out" \
  build/bench-branches/quillo "$@" "@$file" 2>&1 >/dev/null | grep -E "refs|Branches|Mispred"
echo "== $corpus ${*:-raw}: source lines with at least 1 % of the mispredicted conditional branches"
# Bc: conditional branches run, Bcm: of them mispredicted.
cg_annotate --show=Bc,Bcm --auto=yes "$out" 2>/dev/null |
  awk '/^ *[0-9,]+ \( *[0-9.]+%\) +[0-9,]+ \( *[0-9.]+%\)   / {
    split($0, part, "%"); share = part[2]; sub(/.*\(/, "", share); if (share + 0 >= 1) print }'
