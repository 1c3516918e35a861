#!/usr/bin/env bash
# Tells which scan a 32-bit x86 build compiled: the SSE2 vector scan takes the
# byte mask of each 16-byte compare with pmovmskb, which the portable scalar
# scan never uses.
#
#   check-vector-scan.sh OBJDUMP CORE_LIBRARY vector|scalar
set -euo pipefail
objdump=$1 library=$2 wanted=$3

# The scanner's object files that hold the instruction.
users=$("$objdump" -d "$library" |
  awk '/file format/ { member = $1; sub(/:$/, "", member) } /\tpmovmskb / { print member }' | grep -E 'Scan' | sort -u || true)
if [ "$wanted" = vector ] && [ -z "$users" ]; then
  echo "FAIL $library: no SSE2 vector scan (no pmovmskb in the scanner)"
  exit 1
fi
if [ "$wanted" = scalar ] && [ -n "$users" ]; then
  echo "FAIL $library: a vector scan in a build without SSE2 ($(echo $users))"
  exit 1
fi
echo "$library: the $wanted scan${users:+ (}$(echo $users)${users:+)}"
