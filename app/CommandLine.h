// How a Windows command-line text splits into arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// True for the lead byte of a two-byte character in the system's code page.
using LeadBytePredicate = bool (*)(unsigned char c);

// The arguments of `commandLine` after the program's own path. Words are
// separated by runs of bytes 0x01-0x20; a double quote opens a stretch, up to
// the next double quote or the end, that belongs to the word with all its
// blanks; the quotes themselves are dropped. Pairs of double quotes at the
// start of a word are skipped with the separators after them, and there is no
// escape character. No argument is empty: an empty word ends the list. The text
// ends at its first NUL. With `isLeadByte`, a two-byte character is stepped over
// whole, so its second byte is never taken for a quote or a separator.
std::vector<std::string> SplitCommandLine(std::string_view commandLine,
                                          LeadBytePredicate isLeadByte = nullptr);
