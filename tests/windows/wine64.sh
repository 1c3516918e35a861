#!/bin/sh
# `wine` for the 64-bit part of the Windows suite: Debian's `wine` command
# prefers the 32-bit loader whenever it is installed, so this one names the
# 64-bit loader.
#
# On new CI machines Wine has twice failed to start a test program: once when
# CTest asked for the list of tests, once for a test run, each time a failure
# after a few milliseconds with not a byte written. A GoogleTest program
# writes to standard output before it does anything else (the filter in use,
# the list of its tests), so a run of one that fails with nothing there never
# ran: it is tried again, up to three times, and each failed try says so with
# Wine's standard error. A program that really fails that way still fails, on
# the third try. Everything else (quillo itself, whose runs read standard input
# and may fail without output) goes straight to Wine.
loader=/usr/lib/wine/wine64
case " $* " in
  *" --gtest_"*) ;;
  *) exec "$loader" "$@" ;;
esac
out=$(mktemp) && err=$(mktemp) || exit 1
try=1
while :; do
  "$loader" "$@" </dev/null >"$out" 2>"$err"
  code=$?
  if [ "$code" -eq 0 ] || [ -s "$out" ] || [ "$try" -eq 3 ]; then
    break
  fi
  echo "wine64.sh: $1 ended with status $code and wrote nothing (try $try of 3); Wine's standard error:" >&2
  cat "$err" >&2
  try=$((try + 1))
  sleep 2
done
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit "$code"
