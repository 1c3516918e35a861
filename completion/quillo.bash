# bash completion for quillo                               -*- shell-script -*-
#
# Completes the option forms that quillo accepts, file names after "@"
# (quillo @file reads its text from that file), "@-" (standard input when
# input=stream stands anywhere on the line, before or after it) and the
# settings it knows. Any other word is a text to encode, which nothing can
# complete.

_quillo() {
  # The word as typed up to the cursor. bash has split it at the characters
  # of COMP_WORDBREAKS ("@" and "=" among them) and replaces only its last
  # piece, COMP_WORDS[COMP_CWORD]: each candidate is found for the whole word
  # and handed back without the pieces before that one.
  local line=${COMP_LINE:0:COMP_POINT} cur= quote= c i
  for ((i = 0; i < ${#line}; i++)); do
    c=${line:i:1}
    if [[ $c == \\ && $quote != \' ]]; then
      cur+=${line:i:2}
      ((i++))
    elif [[ -n $quote ]]; then
      [[ $c == "$quote" ]] && quote=
      cur+=$c
    elif [[ $c == [\'\"] ]]; then
      quote=$c
      cur+=$c
    elif [[ $c == [[:blank:]] ]]; then
      cur=
    else
      cur+=$c
    fi
  done
  local piece=${COMP_WORDS[COMP_CWORD]}
  local kept=0
  ((${#cur} > ${#piece})) && kept=$((${#cur} - ${#piece}))
  COMPREPLY=()

  if [[ $cur == @* ]]; then
    # The typed name with its backslash escapes taken out.
    local typed=${cur#@} name=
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
    # "@-" besides the files, unless a file named "-" gave it already.
    if [[ - == "$name"* && ! -e - ]]; then
      COMPREPLY+=("@-")
    fi
    # A folder is completed to its name and a slash, to go on into it.
    ((folders)) && compopt -o nospace 2>/dev/null
  else
    local forms=(-h /h --hex -q /q --quiet '-?' '/?' '?' --help
                 -8 /8 --utf8 --utf-8 -verbose /verbose --verbose
                 surrogates=join surrogates=each input=stream input=lines charset=utf8 charset=latin1
                 escape=json escape=braced escape=html escape=decimal escape=unicode escape=none)
    local form
    for form in "${forms[@]}"; do
      # "?" would be a glob pattern on the command line: offered escaped.
      [[ $form == "$cur"* || $form == "${cur//\\/}"* ]] && COMPREPLY+=("${form//\?/\\?}")
    done
  fi
  if ((kept)); then
    for i in "${!COMPREPLY[@]}"; do COMPREPLY[i]=${COMPREPLY[i]:kept}; done
  fi
  return 0
}
complete -F _quillo quillo
