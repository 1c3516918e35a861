#!/usr/bin/env bash
# The page in web/, checked as users get it:
# - the WebAssembly build (preset wasm) made twice in separate folders, its
#   zip compared byte for byte, its members listed;
# - its module held against the same module without SIMD and against the
#   program (tests/wasm/module_test.mjs);
# - the zip unpacked into a folder of its own and the page opened from there
#   (file://) in headless Chromium by tests/web/browser_test.mjs: the shared
#   end-to-end cases typed into it against the program's bytes, a file
#   dropped and saved, links, errors, keyboard-only use, screenshots (kept in
#   build/artifacts/web), and the time per keystroke in a 1 MiB text.
# Uses the ci preset's quillo (build/ci, built if missing) for the program's
# bytes. Under CI=true a missing tool is a failure; elsewhere it skips.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tests/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
build=${QUILLO_BUILD_DIR:-build/ci}
artifacts=$PWD/build/artifacts/web

skip() {
  echo "web: $*"
  if [ "${CI:-}" = true ]; then exit 1; fi
  echo "web: skipped"
  exit 0
}
for tool in emcc node npm chromium unzip zipinfo; do
  command -v "$tool" >/dev/null || skip "$tool is missing (tests/deps/web.txt lists the packages)"
done

scratch=$(mktemp -d /tmp/quillo-web.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
# fail, step and quietly.
source tests/lib/steps.sh

step "the page: two builds"
quietly "$scratch/wasm-a.log" cmake --preset wasm
quietly "$scratch/wasm-a.log" cmake --build --preset wasm -j "$jobs"
quietly "$scratch/wasm-b.log" cmake --preset wasm -B "$scratch/wasm-b"
quietly "$scratch/wasm-b.log" cmake --build "$scratch/wasm-b" -j "$jobs"
zip=build/wasm/quillo-web-1.0.0.zip
[ -f "$zip" ] || fail "no $zip"
cmp "$zip" "$scratch/wasm-b/quillo-web-1.0.0.zip" || fail "two builds of one commit give different zips"
echo "   $zip: two builds identical"
members=$(zipinfo -1 "$zip" | tr '\n' ' ')
[ "$members" = "quillo-web-1.0.0/LICENSE quillo-web-1.0.0/index.html quillo-web-1.0.0/quillo.js " ] \
  || fail "zip members: $members"

step "the program ($build)"
quietly "$scratch/build.log" cmake --preset ci -B "$build"
quietly "$scratch/build.log" cmake --build "$build" -j "$jobs" --target quillo
quillo=$(realpath "$build/quillo")

step "the module against the portable module and the program"
quietly "$scratch/wasm-portable.log" cmake --preset wasm -B "$scratch/wasm-portable" -DQUILLO_WASM_SIMD=OFF
quietly "$scratch/wasm-portable.log" cmake --build "$scratch/wasm-portable" -j "$jobs" --target quillo_wasm
node tests/wasm/module_test.mjs build/wasm/quillo-module.js "$scratch/wasm-portable/quillo-module.js" "$quillo" \
  fuzz/corpus || fail "module_test.mjs"

step "the page unpacked, in Chromium"
unzip -q "$zip" -d "$scratch/unpacked"
quietly "$scratch/npm.log" npm ci --prefix tests/web --no-audit --no-fund
rm -rf "$artifacts"
mkdir -p "$artifacts"
node tests/web/browser_test.mjs --page "$scratch/unpacked/quillo-web-1.0.0" --quillo "$quillo" \
  --artifacts "$artifacts" || fail "browser tests"
step ""
echo "web: passed"
