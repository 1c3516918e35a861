# bash completion for quillo                               -*- shell-script -*-
#
# Completes the option forms that quillo accepts, and file names after "@"
# (quillo @file reads its text from that file). Any other word is a text to
# encode, which nothing can complete.

_quillo() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()

  if [[ $cur == @* ]]; then
    # The typed name with its backslash escapes taken out.
    local typed=${cur#@} name= i
    for ((i = 0; i < ${#typed}; i++)); do
      [[ ${typed:i:1} == \\ ]] && ((i++))
      name+=${typed:i:1}
    done
    local path quoted folders=0
    while IFS= read -r path; do
      printf -v quoted '%q' "$path"
      if [[ -d $path ]]; then
        quoted+=/
        folders=1
      fi
      COMPREPLY+=("@$quoted")
    done < <(compgen -f -- "$name")
    # A folder is completed to its name and a slash, to go on into it.
    ((folders)) && compopt -o nospace 2>/dev/null
    return 0
  fi

  local forms=(-h /h --hex -q /q --quiet '-?' '/?' '?' --help
               -8 /8 --utf8 --utf-8 -verbose /verbose --verbose)
  local form
  for form in "${forms[@]}"; do
    # "?" would be a glob pattern on the command line: offered escaped.
    [[ $form == "$cur"* || $form == "${cur//\\/}"* ]] && COMPREPLY+=("${form//\?/\\?}")
  done
  return 0
}
complete -F _quillo quillo
