#compdef quillo
# zsh completion for quillo: the option forms that quillo accepts, file names
# after "@" (quillo @file reads its text from that file), "@-" (standard input
# when input=stream stands anywhere on the line) and the settings it knows.
# Any other word is a text to encode, which nothing can complete.
# Installed as _quillo in a folder of $fpath.

# "@name": the "@" stays, the name after it is a file's, or "-".
if compset -P '@'; then
  local -a stdin
  local ret=1
  # A file named "-" is offered by _files already.
  [[ -e - ]] || stdin=('-:standard input (with input=stream)')
  _describe -t stdin 'standard input' stdin && ret=0
  _files && ret=0
  return ret
fi

local -a forms settings
forms=(
  '-h:write every output byte as two hex digits and a blank'
  '/h:write every output byte as two hex digits and a blank'
  '--hex:write every output byte as two hex digits and a blank'
  '-q:no banner or help text'
  '/q:no banner or help text'
  '--quiet:no banner or help text'
  '-?:the banner and help text, then exit'
  '/?:the banner and help text, then exit'
  '?:the banner and help text, then exit'
  '--help:the banner and help text, then exit'
  '-8:UTF-8 output (the default)'
  '/8:UTF-8 output (the default)'
  '--utf8:UTF-8 output (the default)'
  '--utf-8:UTF-8 output (the default)'
  '-verbose:accepted, changes nothing'
  '/verbose:accepted, changes nothing'
  '--verbose:accepted, changes nothing'
)
settings=(
  'surrogates=join:join surrogate pairs into one character'
  'surrogates=each:each surrogate escape on its own (the default)'
  'input=stream:read @file (@- standard input) as a stream, bytes as they are'
  'input=lines:load @file whole, lines joined with CR LF (the default)'
  'charset=utf8:keep the UTF-8 characters of the text as they are'
  'charset=latin1:every byte from 0x80 an ISO-8859-1 character (the default)'
  'escape=json:write the characters as JSON escapes instead of decoding'
  'escape=braced:write the characters as braced escapes instead of decoding'
  'escape=html:write the characters as HTML hex references instead of decoding'
  'escape=decimal:write the characters as decimal references instead of decoding'
  'escape=unicode:write the characters in U+ notation instead of decoding'
  'escape=none:decode escapes (the default)'
)
# -O: the forms that begin with "/" or are "?" alone are options too, offered
# whatever the word begins with.
local ret=1
_describe -O option forms && ret=0
_describe -t settings setting settings && ret=0
return ret
