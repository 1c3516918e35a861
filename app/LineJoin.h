// The lines of an input file joined again, each followed by CR LF.
// CR LF, a lone CR and a lone LF each end one line; a last line without a line
// end still counts; the text stops at its first NUL.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Length of `text` up to its first NUL.
size_t LengthBeforeNul(std::string_view text);

// Length of `text` (which holds no NUL) once its lines are joined with CR LF.
size_t JoinedLength(std::string_view text);

// Joins the lines of buffer[0..length) in place; `joinedLength` is
// JoinedLength of those bytes and the buffer must have room for it.
void JoinLinesInPlace(char* buffer, size_t length, size_t joinedLength);

// The loaded text made of `raw`: cut at the first NUL, lines joined with CR LF.
std::string JoinLines(std::string_view raw);
