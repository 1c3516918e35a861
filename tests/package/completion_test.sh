#!/usr/bin/env bash
# Drives the bash completion of quillo as bash does: COMP_WORDS and
# COMP_CWORD set, the function that `complete -p quillo` names called, its
# COMPREPLY compared (sorted) with the candidates expected.
#
#   completion_test.sh [COMPLETION_FILE]   (default: completion/quillo.bash)
set -uo pipefail
file=$(realpath "${1:-$(dirname "$0")/../../completion/quillo.bash}")
# shellcheck source=/dev/null
source "$file"

failures=0
registered=$(complete -p quillo 2>/dev/null)
if [[ $registered != "complete -F _quillo quillo" ]]; then
  echo "FAIL complete -p quillo: '$registered'"
  failures=$((failures + 1))
fi

# expect WORD... :: CANDIDATE...: the last word is the one being completed.
expect() {
  local words=() wanted=()
  while [[ $1 != "::" ]]; do words+=("$1"); shift; done
  shift
  wanted=("$@")
  COMP_WORDS=(quillo "${words[@]}")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _quillo quillo "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got expected
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort)
  expected=$(printf '%s\n' "${wanted[@]}" | LC_ALL=C sort)
  if [[ $got != "$expected" ]]; then
    echo "FAIL completing '${words[*]}':"
    echo "  expected: $(echo $expected)"
    echo "  got:      $(echo $got)"
    failures=$((failures + 1))
  fi
}

# Option forms: every form the program accepts, by the first characters
# typed; "?" comes escaped, as a glob character must on a command line.
expect '' :: -h /h --hex -q /q --quiet '-\?' '/\?' '\?' --help -8 /8 --utf8 --utf-8 -verbose /verbose --verbose
expect - :: -h --hex -q --quiet '-\?' --help -8 --utf8 --utf-8 -verbose --verbose
expect -- :: --hex --quiet --help --utf8 --utf-8 --verbose
expect --u :: --utf8 --utf-8
expect --utf- :: --utf-8
expect / :: /h /q '/\?' /8 /verbose
expect -v :: -verbose
expect '?' :: '\?'
expect '-\?' :: '-\?'
expect --hex :: --hex
# Nothing that the program does not accept: no such option, no text.
expect -x ::
expect --utf16 ::
expect abc ::
expect -h 'A\u263A' ::

# File names after "@", from the current folder; a folder gets a slash.
scratch=$(mktemp -d /tmp/quillo-completion.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir sub
touch notes.txt 'my file.txt' sub/inner.txt
expect @ :: @my\\\ file.txt @notes.txt @sub/
expect @no :: @notes.txt
expect -h @no :: @notes.txt
expect @sub :: @sub/
expect @sub/ :: @sub/inner.txt
expect '@my\ f' :: @my\\\ file.txt
expect @zz ::
expect no ::
expect @/dev/std :: @/dev/stderr @/dev/stdin @/dev/stdout

if ((failures)); then
  echo "completion ($file): $failures failed"
  exit 1
fi
echo "completion ($file): ok"

