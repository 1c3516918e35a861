#!/usr/bin/env bash
# Checks a Debian package of quillo as users get it, without installing it:
# its control fields, its members (names, modes, owners, and one time stamp:
# the last commit's), the files it holds against their sources, the program
# statically linked for the package's architecture, and lintian (errors and
# warnings fail; each override must give its reason, and the overridden tags
# are listed). The x86-64 and the arm64 packages are held to the same checks.
#
#   check_deb.sh DEB ARCHITECTURE      (ARCHITECTURE: amd64 or arm64)
#
# Prints one FAIL line and exits 1 at the first fault.
set -euo pipefail
deb=$(realpath "$1") arch=$2
cd "$(dirname "$0")/../.."

fail() {
  echo "FAIL $deb: $*"
  exit 1
}
# What file(1) says of a program for each architecture.
case "$arch" in
  amd64) machine='x86-64' ;;
  arm64) machine='ARM aarch64' ;;
  *) fail "no known machine for architecture $arch" ;;
esac
epoch=$(git log -1 --format=%ct 2>/dev/null || true)
[ -n "$epoch" ] || fail "not a git checkout: the package is stamped with the last commit's time"
stamp=$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M')

scratch=$(mktemp -d /tmp/quillo-deb.XXXXXX)
chmod 755 "$scratch"  # lintian reads the .deb as an unprivileged user
trap 'rm -rf "$scratch"' EXIT

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quillo ] || fail "Package: $(field Package)"
[ "$(field Version)" = 1.0.0 ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture), expected $arch"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
[ "$(field Homepage)" = https://example.org/quillo ] || fail "Homepage: $(field Homepage)"
[ "$(field Maintainer)" = "The quillo developers <quillo@example.org>" ] || fail "Maintainer: $(field Maintainer)"
# Whole outputs are compared, never cut short by head or grep -q: under
# pipefail the writer's broken pipe would fail a pipeline that matched.
summary=$(field Description | sed -n 1p)
[ "$summary" = 'write Unicode code point escapes as UTF-8 bytes' ] || fail "Description: $summary"
[ "$(field Description | wc -l)" -gt 2 ] || fail "no long description"
# No dependencies, because the program needs no library at run time.
[ -z "$(field Depends)" ] || fail "Depends: $(field Depends)"

# The program: for the package's processor, and static.
dpkg-deb -x "$deb" "$scratch/unpacked"
program=$(file -b "$scratch/unpacked/usr/bin/quillo")
[[ $program == "ELF 64-bit LSB "*", $machine, "* ]] || fail "usr/bin/quillo is not built for $machine: $program"
[[ $program == *"statically linked"* ]] \
  || fail "usr/bin/quillo is not statically linked, so the package needs its libraries in Depends: $program"

# Every member: mode, owner, name; and one time stamp, the last commit's.
TZ=UTC dpkg-deb -c "$deb" >"$scratch/contents"
awk '{print $1, $2, $6}' "$scratch/contents" >"$scratch/members"
cat >"$scratch/members.expected" <<'EOF'
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/quillo
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/bash-completion/
drwxr-xr-x root/root ./usr/share/bash-completion/completions/
-rw-r--r-- root/root ./usr/share/bash-completion/completions/quillo
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/quillo/
-rw-r--r-- root/root ./usr/share/doc/quillo/README.md
-rw-r--r-- root/root ./usr/share/doc/quillo/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/quillo/copyright
drwxr-xr-x root/root ./usr/share/fish/
drwxr-xr-x root/root ./usr/share/fish/vendor_completions.d/
-rw-r--r-- root/root ./usr/share/fish/vendor_completions.d/quillo.fish
drwxr-xr-x root/root ./usr/share/lintian/
drwxr-xr-x root/root ./usr/share/lintian/overrides/
-rw-r--r-- root/root ./usr/share/lintian/overrides/quillo
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/quillo.1.gz
drwxr-xr-x root/root ./usr/share/zsh/
drwxr-xr-x root/root ./usr/share/zsh/vendor-completions/
-rw-r--r-- root/root ./usr/share/zsh/vendor-completions/_quillo
EOF
diff -u "$scratch/members.expected" "$scratch/members" || fail "the .deb's members"
awk '{print $4, $5}' "$scratch/contents" | sort -u | grep -vqx "$stamp" \
  && fail "members not all stamped $stamp (the last commit): $(awk '{print $4, $5}' "$scratch/contents" | sort -u)"
cmp <(gzip -dc "$scratch/unpacked/usr/share/man/man1/quillo.1.gz") doc/quillo.1 || fail "packaged manual page"
cmp "$scratch/unpacked/usr/share/bash-completion/completions/quillo" completion/quillo.bash \
  || fail "packaged bash completion"
cmp "$scratch/unpacked/usr/share/zsh/vendor-completions/_quillo" completion/quillo.zsh || fail "packaged zsh completion"
cmp "$scratch/unpacked/usr/share/fish/vendor_completions.d/quillo.fish" completion/quillo.fish \
  || fail "packaged fish completion"
cmp "$scratch/unpacked/usr/share/doc/quillo/README.md" README.md || fail "packaged README.md"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
  "$scratch/unpacked/usr/share/doc/quillo/copyright" || fail "copyright is not in the machine-readable format"
# An override is a tag that lintian no longer reports, so each says why on
# the comment lines just above it.
awk '/^#/ { reason = 1; next } /^[[:space:]]*$/ { reason = 0; next }
     !reason { print; bad = 1 } END { exit bad }' "$scratch/unpacked/usr/share/lintian/overrides/quillo" \
  || fail "the lintian override printed above has no comment that gives its reason"

# lintian: fails on errors and warnings; pedantic and informational tags are
# shown, and the tags the package overrides are listed with their reasons.
cp "$deb" "$scratch/"
chmod 644 "$scratch/$(basename "$deb")"
# lintian warns when run as root, so root runs it as nobody.
mkdir "$scratch/home"
as_user() { (cd "$scratch" && env HOME="$scratch/home" "$@"); }
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$scratch/home"
  as_user() { (cd "$scratch" && setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$scratch/home" "$@"); }
fi
as_user lintian --fail-on error,warning --pedantic --info --display-info "$scratch/$(basename "$deb")" \
  || fail "lintian"
as_user lintian --fail-on none --show-overrides "$scratch/$(basename "$deb")" | sed -n 's/^O: /   overridden: /p'
echo "   $(basename "$deb"): control fields, members and lintian (no errors or warnings)"
