#!/usr/bin/env bash
# Instructions an aarch64 quillo executes per input byte, counted under
# qemu-aarch64 user-mode emulation: what an x86 machine can say honestly of
# ARM code, which it cannot time.
#
#   bench/arm_instruction_count.sh QUILLO [SIZE]
#
# QUILLO is an aarch64 Linux quillo (build/linux-aarch64/quillo, or the
# program of a build with another scan), SIZE the bytes of each corpus
# (default 65536). For every corpus of bench/corpora.py, raw and -h, it runs
# `quillo [-h] @FILE` with the emulator translating one instruction at a time
# (-singlestep) and logging every translated block it executes (-d
# exec,nochain: no block jumps straight into the next unlogged), so each
# "Trace" line is one executed instruction. The same run on a file of just CR
# LF is subtracted: start-up, loading and exit. Each run's output is checked
# against bench/reference.py first, so the count is of work done right.
#
# Counts include the C library's own code (memchr, memcpy and the like, as
# the static program links them) and no kernel work; they are the same from
# run to run, whatever else the machine does.
set -euo pipefail
quillo=$(realpath "${1:?usage: bench/arm_instruction_count.sh QUILLO [SIZE]}")
size=${2:-65536}
cd "$(dirname "$0")/.."
emulator=${QEMU_AARCH64:-/usr/bin/qemu-aarch64-static}
[ -x "$emulator" ] || { echo "no $emulator (Debian package qemu-user-static)" >&2; exit 1; }
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3

scratch=$(mktemp -d /tmp/quillo-arm-count.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
"$python" bench/corpora.py "$scratch" "$size"
printf '\r\n' >"$scratch/empty-line.txt"
mkfifo "$scratch/trace"

# count OPTIONS FILE: instructions executed by quillo OPTIONS @FILE, after
# its output was checked against the reference.
count() {
  local options=$1 file=$2
  grep -c '^Trace' <"$scratch/trace" >"$scratch/count" &
  # shellcheck disable=SC2086
  "$emulator" -singlestep -d exec,nochain -D "$scratch/trace" "$quillo" $options "@$file" >"$scratch/out"
  wait $!
  # shellcheck disable=SC2086
  "$python" bench/reference.py $options "$file" | cmp -s - "$scratch/out" ||
    { echo "quillo $options @$file: output differs from bench/reference.py" >&2; exit 1; }
  cat "$scratch/count"
}

echo "instructions per input byte, $(basename "$quillo") ($(file -b "$quillo" | cut -d, -f2 | sed 's/^ //')), $size-byte corpora"
printf '%-12s %16s %12s %16s %12s\n' corpus "raw instr." "raw /byte" "-h instr." "-h /byte"
base_raw=$(count "" "$scratch/empty-line.txt")
base_hex=$(count -h "$scratch/empty-line.txt")
for corpus in $("$python" -c 'import sys; sys.path.insert(0, "bench"); import corpora; print(*corpora.CORPORA)'); do
  raw=$(( $(count "" "$scratch/$corpus.txt") - base_raw ))
  hex=$(( $(count -h "$scratch/$corpus.txt") - base_hex ))
  awk -v c="$corpus" -v r="$raw" -v h="$hex" -v n="$((size - 2))" \
    'BEGIN { printf "%-12s %16d %12.2f %16d %12.2f\n", c, r, r / n, h, h / n }'
done
echo "(start-up, a file of CR LF alone, subtracted: $base_raw raw, $base_hex -h; per byte over the $((size - 2)) bytes beyond it)"
