#!/usr/bin/env bash
# Prints the path of the 8 MiB corpus CORPUS (a name from bench/corpora.py)
# where bench/compare.sh keeps them, build/bench-compare/8388608, making it
# first when it is not there. For the scripts that look at one corpus.
#
#   file=$(bench/corpus_file.sh CORPUS)
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${1:?usage: bench/corpus_file.sh CORPUS}
folder=build/bench-compare/8388608
file=$folder/$corpus.txt
if [ ! -f "$file" ]; then
  python=python3
  [ -x /usr/bin/python3 ] && python=/usr/bin/python3
  "$python" bench/corpora.py "$folder" 8388608 "$corpus" >&2
fi
echo "$file"
