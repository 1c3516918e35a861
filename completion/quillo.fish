# fish completion for quillo: the option forms that quillo accepts, file names
# after "@" (quillo @file reads its text from that file), "@-" (standard input
# when input=stream stands anywhere on the line) and the settings it knows.
# Any other word is a text to encode, which nothing can complete.

# The word being completed, as the command will receive it.
function __quillo_word
    set -l token (commandline -ct)
    string unescape -- "$token"
end

# "@name": the files and folders whose path begins with name, each with its
# "@", and "@-" when name begins it.
function __quillo_at_files
    set -l word (__quillo_word)
    string match -q -- '@*' "$word"; or return
    set -l name (string sub -s 2 -- "$word")
    for path in (__fish_complete_path "$name")
        printf '@%s\n' $path
    end
    # A file named "-" is listed above already.
    if test "$name" = (string sub -l (string length -- "$name") -- -); and not test -e -
        printf '@-\t%s\n' 'standard input (with input=stream)'
    end
end

# The option forms and settings that begin with the word, in any case, as
# quillo matches options. Chosen here rather than by fish, which would take a
# "?" in the word for a wildcard.
function __quillo_forms
    set -l word (string lower -- (__quillo_word))
    set -l hex 'write every output byte as two hex digits and a blank'
    set -l quiet 'no banner or help text'
    set -l help 'the banner and help text, then exit'
    set -l utf8 'UTF-8 output (the default)'
    set -l verbose 'accepted, changes nothing'
    set -l join 'join surrogate pairs into one character'
    set -l each 'each surrogate escape on its own (the default)'
    set -l stream 'read @file (@- standard input) as a stream, bytes as they are'
    set -l lines 'load @file whole, lines joined with CR LF (the default)'
    set -l utf8text 'keep the UTF-8 characters of the text as they are'
    set -l latin1 'every byte from 0x80 an ISO-8859-1 character (the default)'
    for entry in '-h'\t$hex '/h'\t$hex '--hex'\t$hex \
            '-q'\t$quiet '/q'\t$quiet '--quiet'\t$quiet \
            '-?'\t$help '/?'\t$help '?'\t$help '--help'\t$help \
            '-8'\t$utf8 '/8'\t$utf8 '--utf8'\t$utf8 '--utf-8'\t$utf8 \
            '-verbose'\t$verbose '/verbose'\t$verbose '--verbose'\t$verbose \
            'surrogates=join'\t$join 'surrogates=each'\t$each \
            'input=stream'\t$stream 'input=lines'\t$lines \
            'charset=utf8'\t$utf8text 'charset=latin1'\t$latin1 \
            'escape=json'\t'write the characters as JSON escapes' \
            'escape=braced'\t'write the characters as braced escapes' \
            'escape=html'\t'write the characters as HTML hex references' \
            'escape=decimal'\t'write the characters as decimal references' \
            'escape=unicode'\t'write the characters in U+ notation' \
            'escape=none'\t'decode escapes (the default)'
        set -l form (string split -f 1 \t -- $entry)
        if test "$word" = (string sub -l (string length -- "$word") -- $form)
            echo $entry
        end
    end
end

# No file names but those after "@".
complete -c quillo -f
complete -c quillo -a '(__quillo_at_files)'
complete -c quillo -a '(__quillo_forms)'
