#!/usr/bin/env bash
# Checks the C library that `cmake --install` put under PREFIX as a C
# program's developer meets it: the header is the source's; libquillo.so.1
# has its soname and exports exactly the calls that quillo.h declares; and
# tests/package/consumer.c builds and runs against it three ways: with
# pkg-config's flags against the shared library, with `pkg-config --static`
# into a static program, and as a CMake project that finds the package (one
# program on quillo::quillo, one on quillo::quillo_static).
#
#   check_library.sh PREFIX
#
# Prints one FAIL line and exits 1 at the first fault.
set -euo pipefail
prefix=$(realpath "$1")
cd "$(dirname "$0")/../.."

fail() {
  echo "FAIL $prefix: $*"
  exit 1
}
scratch=$(mktemp -d /tmp/quillo-library.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

cmp "$prefix/include/quillo.h" encoder/quillo.h || fail "include/quillo.h is not encoder/quillo.h"

library=$prefix/lib/libquillo.so.1
soname=$(readelf -d "$library" | sed -n 's/.*(SONAME) *Library soname: \[\(.*\)\]$/\1/p')
[ "$soname" = libquillo.so.1 ] || fail "lib/libquillo.so.1 has the soname '$soname'"

# The exports, against the functions the header declares (read from the
# header after the preprocessor, so that comments do not count).
cc -E -P "$prefix/include/quillo.h" | grep -oE '\bquillo_[a-z0-9_]+ *\(' | sed 's/ *($//; s/$/ T/' | sort -u \
  >"$scratch/declared"
nm -D --defined-only --format=posix "$library" | awk '{print $1, $2}' | sort >"$scratch/exported"
diff -u "$scratch/declared" "$scratch/exported" || fail "lib/libquillo.so.1 exports other symbols than quillo.h declares"

# needs FILE LIBRARY: whether the program FILE loads LIBRARY.
needs() { readelf -d "$1" | grep -qF "(NEEDED)             Shared library: [$2]"; }
warnings=(-std=c99 -Wall -Wextra -Wpedantic -Werror)
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig

# pkg-config, shared: found at run time through the rpath given here.
libdir=$(pkg-config --variable=libdir quillo)
# shellcheck disable=SC2046  # the flags are words
cc "${warnings[@]}" tests/package/consumer.c $(pkg-config --cflags --libs quillo) -Wl,-rpath,"$libdir" \
  -o "$scratch/consumer-shared" || fail "cc consumer.c \$(pkg-config --cflags --libs quillo)"
needs "$scratch/consumer-shared" libquillo.so.1 || fail "the pkg-config program does not load libquillo.so.1"
"$scratch/consumer-shared" || fail "consumer.c linked by pkg-config against libquillo.so.1"

# pkg-config --static: a whole static program, so libquillo.a and the C++
# run-time of Libs.private alone have to satisfy the link.
# shellcheck disable=SC2046
cc -static "${warnings[@]}" tests/package/consumer.c $(pkg-config --static --cflags --libs quillo) \
  -o "$scratch/consumer-static" || fail "cc -static consumer.c \$(pkg-config --static --cflags --libs quillo)"
[[ $(file -b "$scratch/consumer-static") == *"statically linked"* ]] || fail "cc -static gave a dynamic program"
"$scratch/consumer-static" || fail "consumer.c linked by pkg-config --static against libquillo.a"

# CMake: find_package(quillo 1) from this prefix, the targets built and run.
cmake -S tests/package/consumer -B "$scratch/cmake" -DCMAKE_PREFIX_PATH="$prefix" >"$scratch/cmake.log" 2>&1 \
  && cmake --build "$scratch/cmake" >>"$scratch/cmake.log" 2>&1 \
  || { cat "$scratch/cmake.log"; fail "the CMake project tests/package/consumer"; }
found=$(sed -n 's/^quillo_DIR:PATH=//p' "$scratch/cmake/CMakeCache.txt")
[ "$found" = "$prefix/lib/cmake/quillo" ] || fail "find_package(quillo) took $found"
needs "$scratch/cmake/consumer_shared" libquillo.so.1 || fail "consumer_shared (quillo::quillo) does not load libquillo.so.1"
! needs "$scratch/cmake/consumer_static" libquillo.so.1 || fail "consumer_static (quillo::quillo_static) loads libquillo.so.1"
"$scratch/cmake/consumer_shared" || fail "consumer.c linked by CMake to quillo::quillo"
"$scratch/cmake/consumer_static" || fail "consumer.c linked by CMake to quillo::quillo_static"
# A version of another major number is refused.
if cmake -S tests/package/consumer -B "$scratch/cmake-2" -DCMAKE_PREFIX_PATH="$prefix" -DQUILLO_VERSION=2 \
  >"$scratch/cmake-2.log" 2>&1; then
  fail "find_package(quillo 2) accepted quillo $(pkg-config --modversion quillo)"
fi
grep -q 'with requested version "2"' "$scratch/cmake-2.log" || { cat "$scratch/cmake-2.log"; fail "find_package(quillo 2)"; }

echo "   $prefix: soname, exports (those of quillo.h), pkg-config shared and static, CMake quillo::quillo and" \
  "quillo::quillo_static"
