// Text and file operations: hex text to number, trimming and dequoting,
// replacing characters, the size of a file found by name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Reads `text` as hex digits (any case, any number of leading zeros) into a
// 32-bit value; false when it is empty, holds any other byte, or reaches 2^32.
inline bool ReadHexDigits(std::string_view text, uint32_t* value) {
  if (text.empty()) return false;
  uint32_t v = 0;
  for (char c : text) {
    uint32_t digit = static_cast<unsigned char>(c) - '0';
    if (digit > 9) {
      digit = (static_cast<unsigned char>(c) | 0x20u) - 'a';
      if (digit > 5) return false;
      digit += 10;
    }
    // One more digit on a value above 0x0FFFFFFF would reach 2^32.
    if (v > 0x0FFFFFFFu) return false;
    v = v * 16 + digit;
  }
  *value = v;
  return true;
}

// Value of `text` read as hex digits, as a signed 32-bit number: "80000000"
// gives INT32_MIN and "FFFFFFFF" gives -1. -1 also when ReadHexDigits fails.
inline int32_t HexToInt(std::string_view text) {
  uint32_t value;
  return ReadHexDigits(text, &value) ? static_cast<int32_t>(value) : -1;
}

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
