#!/bin/sh
# `wine` for the 64-bit part of the Windows suite: Debian's `wine` command
# prefers the 32-bit loader whenever it is installed, so this one names the
# 64-bit loader.
#
# Before running a test program's tests, CTest asks the program for their
# list. On a new CI machine one such start once ended with status 1 and not a
# byte written, with nothing from the program itself: Wine had not run it. A
# listing that writes nothing and fails is therefore tried up to three times,
# and each failed try says so with Wine's standard error. A program that
# really cannot list its tests still fails, on the third try. Test runs
# themselves go straight to Wine: their output and status are the test's.
loader=/usr/lib/wine/wine64
case " $* " in
  *" --gtest_list_tests"*) ;;
  *) exec "$loader" "$@" ;;
esac
out=$(mktemp) && err=$(mktemp) || exit 1
try=1
while :; do
  "$loader" "$@" >"$out" 2>"$err"
  code=$?
  if [ "$code" -eq 0 ] || [ -s "$out" ] || [ "$try" -eq 3 ]; then
    break
  fi
  echo "wine64.sh: listing the tests of $1 ended with status $code and no output (try $try of 3); Wine's standard error:" >&2
  cat "$err" >&2
  try=$((try + 1))
  sleep 2
done
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit "$code"
