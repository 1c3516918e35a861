// The texts of an unforeseen failure's report.
#pragma once

#include <string>
#include <string_view>

// The report on standard error: the kind, the message with a full stop unless
// it ends with one, and an empty line; lines end with CR LF. Written into
// `buffer` (no allocation: the failure may be exhausted memory); a message too
// long for it is cut short.
std::string_view FormatFailureReport(std::string_view kind, std::string_view message, char* buffer,
                                     size_t capacity);

// `verb` file "FULLPATH". TEXT: the message for an input file that cannot be
// opened ("Cannot open") or read ("Cannot read").
std::string FileFailureMessage(std::string_view verb, std::string_view fullPath, std::string_view systemText);
