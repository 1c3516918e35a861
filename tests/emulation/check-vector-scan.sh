#!/usr/bin/env bash
# Tells which scan a cross build compiled, from an instruction that only the
# vector scan's lane masks use and the portable scalar scan never does: on
# x86 the byte mask of each 16-byte compare (pmovmskb, SSE2), on 64-bit ARM
# the four-bit-per-lane mask made by shifting pairs of lanes right by four
# and narrowing them (shrn #4, NEON).
#
#   check-vector-scan.sh OBJDUMP CORE_LIBRARY vector|scalar
set -euo pipefail
objdump=$1 library=$2 wanted=$3

case $("$objdump" -f "$library" | sed -n 's/^architecture: \([^,]*\).*/\1/p' | head -n 1) in
  aarch64) isa=NEON marker='shrn' pattern='\tshrn\tv[0-9]+\.8b, v[0-9]+\.8h, #4' ;;
  *) isa=SSE2 marker='pmovmskb' pattern='\tpmovmskb ' ;;
esac

# The scanner's object files that hold the instruction.
users=$("$objdump" -d "$library" |
  awk -v pattern="$pattern" '/file format/ { member = $1; sub(/:$/, "", member) } $0 ~ pattern { print member }' |
  grep -E 'Scan' | sort -u || true)
if [ "$wanted" = vector ] && [ -z "$users" ]; then
  echo "FAIL $library: no $isa vector scan (no $marker in the scanner)"
  exit 1
fi
if [ "$wanted" = scalar ] && [ -n "$users" ]; then
  echo "FAIL $library: a vector scan in a build without $isa ($(echo $users))"
  exit 1
fi
echo "$library: the $wanted scan${users:+ (}$(echo $users)${users:+)}"
