// Settings: command-line arguments written name=value. Name and value match
// in any case of A to Z, as options do.
//
//   surrogates=join   a high-surrogate escape directly followed by a low one
//                     becomes the one code point of the pair
//   surrogates=each   every escape on its own (the default)
//   input=stream      an "@" file is read as a stream, its bytes as they are,
//                     of any size; "@-" is standard input
//   input=lines       an "@" file is loaded whole, its lines joined by CR LF
//                     (the default)
//   charset=utf8      the text's well-formed UTF-8 sequences pass on as they
//                     stand (also charset=utf-8)
//   charset=latin1    every byte from 0x80 is an ISO-8859-1 character (the
//                     default; also charset=iso-8859-1)
//   escape=FORM       the text's characters are written as escapes of FORM
//                     (json, braced, html, decimal or unicode) instead of
//                     decoded, such that decoding gives them back
//   escape=none       decoding (the default)
//
// Any other name is skipped, as every setting was before there were any, so
// that no argument with "=" ever becomes the text to encode.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// `text` with the letters A to Z made small and every other byte kept: how
// option forms and setting names and values are compared.
std::string FoldedAToZ(std::string_view text);

// Applies the setting `argument` (it holds "="); the last of a name wins. A
// value that its name does not take ends the run through Fail, naming the
// setting and the values it takes.
void ApplySetting(std::string_view argument);

// The value that the setting `argument` (it holds "=") gives `flag`, when it
// is that flag's setting with a value the setting takes; nothing otherwise.
// Reports nothing.
std::optional<bool> SettingValue(std::string_view argument, const bool* flag);
