#!/usr/bin/env bash
# What users install, checked as they get it:
# - the manual page: linted by mandoc and groff, rendered, its examples run;
#   the bash, zsh and fish completions driven as each shell drives them;
# - the Debian package: built twice in separate folders and compared byte for
#   byte, checked by lintian, installed with dpkg, its program, manual page,
#   README examples and completions run from the installed copy, removed again,
#   and the machine checked to be as it was; `cmake --install` likewise;
# - the C library that `cmake --install` adds: its exports, and a C program
#   built against it by pkg-config and by CMake, shared and static, from the
#   prefix it was installed under and again after the tree is moved;
# - the Windows zip: built twice and compared (zip and quillo.exe), its
#   members and their text checked, its quillo.exe checked as a file.
# The package is installed for real, so this needs root (CI runs as root).
# Under CI=true a missing tool or no root is a failure; elsewhere it skips.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tests/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
started=$SECONDS

skip() {
  echo "package: $*"
  if [ "${CI:-}" = true ]; then exit 1; fi
  echo "package: skipped"
  exit 0
}
for tool in cmake cpack dpkg dpkg-deb dpkg-query lintian mandoc groff man gzip unzip zipinfo file xxd setpriv \
            bash zsh fish cc pkg-config readelf nm; do
  command -v "$tool" >/dev/null || skip "$tool is missing (tests/deps/package.txt lists the packages)"
done
[ -x /usr/bin/python3 ] && /usr/bin/python3 -c 'import pefile' 2>/dev/null \
  || skip "Debian's python3 with pefile is missing (python3-pefile)"
[ "$(id -u)" -eq 0 ] || skip "installing the .deb needs root"

scratch=$(mktemp -d /tmp/quillo-package.XXXXXX)
chmod 755 "$scratch"  # lintian reads the .deb as an unprivileged user
installed=0
cleanup() {
  if [ "$installed" = 1 ]; then dpkg --purge quillo >/dev/null 2>&1 || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# fail, step and quietly.
source tests/lib/steps.sh

epoch=$(git log -1 --format=%ct 2>/dev/null || true)
[ -n "$epoch" ] || fail "not a git checkout: the packages are stamped with the last commit's time"

step "manual page: lint and render"
lint=$(mandoc -T lint doc/quillo.1 2>&1) || true
[ -z "$lint" ] || { echo "$lint"; fail "mandoc -T lint doc/quillo.1"; }
lint=$(groff -ww -z -man doc/quillo.1 2>&1) || true
[ -z "$lint" ] || { echo "$lint"; fail "groff -ww -z -man doc/quillo.1"; }
mandoc -T ascii doc/quillo.1 >"$scratch/manual.mandoc.txt"
# The plain-text manual of the zip is this rendering with CR LF.
groff -man -Tascii -P-c -P-b -P-u doc/quillo.1 >"$scratch/manual.txt"
for rendering in "$scratch/manual.mandoc.txt" "$scratch/manual.txt"; do
  grep -q '^ *quillo - write Unicode code point escapes as UTF-8 bytes$' "$rendering" \
    || fail "$rendering holds no NAME line"
done

step "shell completions"
python3 tests/package/completion_test.py --bash completion/quillo.bash --zsh completion/quillo.zsh \
  --fish completion/quillo.fish

step "Debian package: two builds"
# The first as README tells users to build it, the second from clean with
# nothing but the program: the package may depend on neither the build folder
# nor the tests being built.
quietly "$scratch/deb-a.log" cmake --preset default
quietly "$scratch/deb-a.log" cmake --build --preset default -j "$jobs" --target package
quietly "$scratch/deb-b.log" cmake --preset default -B "$scratch/deb-b" -DQUILLO_TESTS=OFF
quietly "$scratch/deb-b.log" cmake --build "$scratch/deb-b" -j "$jobs" --target package
arch=$(dpkg --print-architecture)
deb=build/default/quillo_1.0.0_${arch}.deb
[ -f "$deb" ] || fail "no $deb"
cmp "$deb" "$scratch/deb-b/quillo_1.0.0_${arch}.deb" || fail "two builds of one commit give different .deb files"
echo "   $deb: two builds identical"

step "cmake --install"
quietly "$scratch/install.log" cmake --install build/default --prefix "$scratch/prefix"
(cd "$scratch/prefix" && find . \( -type f -printf '%m %p\n' \) -o \( -type l -printf 'link %p -> %l\n' \) | sort -k 2) \
  >"$scratch/installed"
cat >"$scratch/installed.expected" <<'EOF'
755 ./bin/quillo
644 ./include/quillo.h
644 ./lib/cmake/quillo/quilloConfig.cmake
644 ./lib/cmake/quillo/quilloConfigVersion.cmake
644 ./lib/cmake/quillo/quilloTargets-release.cmake
644 ./lib/cmake/quillo/quilloTargets.cmake
644 ./lib/libquillo.a
link ./lib/libquillo.so -> libquillo.so.1
link ./lib/libquillo.so.1 -> libquillo.so.1.0.0
644 ./lib/libquillo.so.1.0.0
644 ./lib/pkgconfig/quillo.pc
644 ./share/bash-completion/completions/quillo
644 ./share/doc/quillo/LICENSE
644 ./share/doc/quillo/README.md
644 ./share/fish/vendor_completions.d/quillo.fish
644 ./share/man/man1/quillo.1.gz
644 ./share/zsh/site-functions/_quillo
EOF
diff -u "$scratch/installed.expected" "$scratch/installed" || fail "cmake --install"
cmp <(gzip -dc "$scratch/prefix/share/man/man1/quillo.1.gz") doc/quillo.1 || fail "installed manual page"
cmp "$scratch/prefix/share/zsh/site-functions/_quillo" completion/quillo.zsh || fail "installed zsh completion"
"$scratch/prefix/bin/quillo" -h 'A\u263A' | grep -qx '41 E2 98 BA ' || fail "installed program"

step "C library: built against, installed and moved"
bash tests/package/check_library.sh "$scratch/prefix"
# Nothing installed names the prefix: quillo.pc and the CMake files find it
# from where they lie, so the tree works wherever it is moved to.
mv "$scratch/prefix" "$scratch/moved"
named=$(grep -rlF "$scratch/prefix" "$scratch/moved" || true)
[ -z "$named" ] || fail "installed files that name the prefix: $named"
bash tests/package/check_library.sh "$scratch/moved"

step "Debian package: control fields, contents and lintian"
bash tests/package/check_deb.sh "$deb" "$arch"
# The installed manual page is read as nobody (see below).
mkdir "$scratch/home"
chown nobody "$scratch/home"
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$scratch/home" "$@"; }

step "Debian package: install, run, remove"
snapshot() {
  find /usr /etc /var /opt -name '*quillo*' -not -path '/var/tmp/*' 2>/dev/null | sort
  dpkg-query -W -f '${Package} ${Status}\n' | sort
}
if dpkg-query -W -f '${Status}' quillo 2>/dev/null | grep -q 'ok installed'; then
  fail "quillo is installed on this machine already; remove it (dpkg -r quillo) to run this suite"
fi
snapshot >"$scratch/before"
installed=1
quietly "$scratch/dpkg.log" dpkg -i "$deb"
dpkg-query -W -f '${Status} ${Version}' quillo | grep -qx 'install ok installed 1.0.0' || fail "dpkg -i"

# The installed program, a few runs checked to the byte and exit code.
run() { # run EXPECTED_CODE EXPECTED_STDOUT_HEX EXPECTED_STDERR ARGUMENT...
  local code=$1 out=$2 err=$3
  shift 3
  local got_code=0
  (cd "$scratch" && /usr/bin/quillo "$@") </dev/null >"$scratch/out" 2>"$scratch/err" || got_code=$?
  [ "$got_code" = "$code" ] || fail "quillo $*: exit code $got_code, expected $code"
  [ "$(xxd -p -c 0 "$scratch/out")" = "$out" ] || fail "quillo $*: wrote $(xxd -p -c 0 "$scratch/out"), expected $out"
  [ "$(cat "$scratch/err")" = "$err" ] || fail "quillo $*: standard error $(cat "$scratch/err"), expected $err"
}
run 0 41e298ba '' 'A\u263A'
run 0 343120453220393820424120 '' -h 'A\u263A'
run 0 fdbfbfbfbfbf '' 'U+{7FFFFFFF}'
run 1 4552524f52210d0a46696c65206d697373696e673f20286e6f2d737563682d66696c6529 '' -q @no-such-file
printf 'one\ntwo' >"$scratch/notes.txt"
run 0 6f6e650d0a74776f0d0a '' @notes.txt
code=0
/usr/bin/quillo abc >/dev/full 2>"$scratch/err" || code=$?
[ "$code" = 1 ] && [ "$(xxd -p -c 0 "$scratch/err")" = 5772697465206572726f720d0a4e6f207370616365206c656674206f6e206465766963652e0d0a0d0a ] \
  || fail "quillo abc >/dev/full: exit code $code, standard error $(cat -A "$scratch/err")"
banner=$(/usr/bin/quillo </dev/null | sed -n 1p)
[ "$banner" = $'quillo v1.0\r' ] || fail "quillo without arguments: no banner"
# The whole end-to-end table against the installed program.
python3 tests/e2e/run_e2e.py --binary /usr/bin/quillo

# The installed manual page: found, rendered, its examples true.
[ "$(man -w quillo)" = /usr/share/man/man1/quillo.1.gz ] || fail "man -w quillo: $(man -w quillo)"
# As a user (man run by root would leave a formatted copy in man's cache),
# in the C locale and in a UTF-8 one, where the examples must stay ASCII to be
# copied from the page.
for locale in C C.UTF-8; do
  as_nobody env LC_ALL=$locale MANWIDTH=80 man quillo >"$scratch/man.$locale.txt" 2>"$scratch/man.err" \
    || fail "man quillo: $(cat "$scratch/man.err")"
  [ ! -s "$scratch/man.err" ] || fail "man quillo wrote to standard error: $(cat "$scratch/man.err")"
  grep -q '^ *quillo - write Unicode code point escapes as UTF-8 bytes$' "$scratch/man.$locale.txt" \
    || fail "man quillo ($locale) shows no NAME line"
done
python3 tests/package/check_examples.py --quillo /usr/bin/quillo "$scratch/man.C.txt" "$scratch/man.C.UTF-8.txt" \
  /usr/share/doc/quillo/README.md
python3 tests/package/completion_test.py --bash /usr/share/bash-completion/completions/quillo --zsh installed \
  --fish installed

quietly "$scratch/dpkg.log" dpkg -r quillo
installed=0
if dpkg-query -W -f '${Status}' quillo 2>/dev/null | grep -qv 'not-installed'; then
  fail "after dpkg -r: $(dpkg-query -W -f '${Status}' quillo)"
fi
[ ! -e /usr/bin/quillo ] || fail "/usr/bin/quillo is left after dpkg -r"
snapshot >"$scratch/after"
diff -u "$scratch/before" "$scratch/after" || fail "dpkg -r left the machine changed"
echo "   installed, run and removed; the machine is as it was"

step "Windows zip: two builds"
# The first is the windows-i686 preset's, whose zip other suites unpack.
quietly "$scratch/zip-a.log" cmake --preset windows-i686
quietly "$scratch/zip-a.log" cmake --build --preset windows-i686 -j "$jobs" --target package
quietly "$scratch/zip-b.log" cmake --preset windows-i686 -B "$scratch/zip-b" -DQUILLO_TESTS=OFF
quietly "$scratch/zip-b.log" cmake --build "$scratch/zip-b" -j "$jobs" --target package
zip=build/windows-i686/quillo-1.0.0-win32.zip
[ -f "$zip" ] || fail "no $zip"
cmp "$zip" "$scratch/zip-b/quillo-1.0.0-win32.zip" || fail "two builds of one commit give different zips"
cmp build/windows-i686/quillo.exe "$scratch/zip-b/quillo.exe" || fail "two builds of one commit give different quillo.exe"
echo "   $zip and quillo.exe: two builds identical"

step "Windows zip: members"
unzip -l "$zip"
unzip -tq "$zip"
python3 tests/package/check_zip.py "$zip" --epoch "$epoch" --manual "$scratch/manual.txt" --source .
unzip -q "$zip" -d "$scratch/zip"
exe=$scratch/zip/quillo-1.0.0-win32/quillo.exe
file -b "$exe" | grep -q '^PE32 executable (console) Intel 80386' || fail "quillo.exe: $(file -b "$exe")"
/usr/bin/python3 tests/windows/check_exe.py "$exe" --machine i386 --icon res/quillo.ico
# The program in the zip is the one built (and tested by the Windows suites),
# and neither the linker nor the version record stamped a time into it.
cmp "$exe" build/windows-i686/quillo.exe || fail "the zip's quillo.exe is not build/windows-i686/quillo.exe"
/usr/bin/python3 -c '
import sys, pefile
pe = pefile.PE(sys.argv[1])
fixed = pe.VS_FIXEDFILEINFO[0]
stamps = [pe.FILE_HEADER.TimeDateStamp, fixed.FileDateMS, fixed.FileDateLS]
folders = [pe.DIRECTORY_ENTRY_RESOURCE]
while folders:  # every level of the resource tree has a time stamp of its own
    folder = folders.pop()
    stamps.append(folder.struct.TimeDateStamp)
    folders += [entry.directory for entry in folder.entries if hasattr(entry, "directory")]
sys.exit(0 if not any(stamps) else f"time stamps in quillo.exe: {stamps}")' "$exe"
# The manual in the zip is the manual page: its examples hold (run here with
# the Linux program, which writes the same bytes).
python3 tests/package/check_examples.py --quillo build/default/quillo "$scratch/zip/quillo-1.0.0-win32/quillo.txt"

echo "   ($step_name: $((SECONDS - step_start)) s)"
echo "package: all checks passed in $((SECONDS - started)) s"
