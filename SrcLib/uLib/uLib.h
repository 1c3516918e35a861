// Text and file operations: hex text to number, trimming and dequoting,
// replacing characters, the size of a file found by name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Value of `text` read as hex digits (any case, any number of leading zeros),
// as a signed 32-bit number: "80000000" gives INT32_MIN and "FFFFFFFF" gives -1.
// -1 also when the text is empty, holds any other byte, or reaches 2^32.
int32_t HexToInt(std::string_view text);

// The same reading, telling a failure (false) apart from the value 0xFFFFFFFF.
bool ReadHexDigits(std::string_view text, uint32_t* value);

// `text` without leading and trailing bytes 0x00-0x20, then without one pair of
// enclosing quotes (both '"' or both '\'') if at least two bytes remain.
// The result is a part of `text`.
std::string_view Dequote(std::string_view text);

// A system message without its trailing blanks, control characters and full
// stops, ready to be put into a sentence.
std::string_view TrimSystemText(std::string_view text);

// Copy of `text` with every `oldChar` replaced by `newChar`.
std::string ReplaceChar(char oldChar, char newChar, std::string_view text);

// Copy of `text` with every '/' replaced by '\'.
std::string ToBackslashes(std::string_view text);

// Size in bytes of the first directory entry that matches `name`; -1 when
// nothing matches or the search fails.
int64_t FileSizeOf(const std::string& name);
