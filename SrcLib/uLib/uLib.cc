#include "SrcLib/uLib/uLib.h"

#include <cstring>
#include <new>

#include "platform/Platform.h"

namespace {
// Value 0-15 of a hex digit, or -1.
int HexDigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c |= 0x20;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

bool ReadHexDigits(std::string_view text, uint32_t* value) {
  if (text.empty()) return false;
  uint32_t v = 0;
  for (unsigned char c : text) {
    const int digit = HexDigitValue(c);
    // One more digit on a value above 0x0FFFFFFF would reach 2^32.
    if (digit < 0 || v > 0x0FFFFFFFu) return false;
    v = v * 16 + static_cast<uint32_t>(digit);
  }
  *value = v;
  return true;
}

int32_t HexToInt(std::string_view text) {
  uint32_t value;
  return ReadHexDigits(text, &value) ? static_cast<int32_t>(value) : -1;
}

std::string_view Dequote(std::string_view text) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
    text = text.substr(1, text.size() - 2);
  }
  return text;
}

std::string_view TrimSystemText(std::string_view text) {
  while (!text.empty()) {
    const unsigned char last = static_cast<unsigned char>(text.back());
    if (last > 0x20 && last != 0x7F && last != '.') break;
    text.remove_suffix(1);
  }
  return text;
}

std::string ReplaceChar(char oldChar, char newChar, std::string_view text) {
  std::string result(text);
  if (oldChar == newChar) return result;
  for (char& c : result) {
    if (c == oldChar) c = newChar;
  }
  return result;
}

std::string ToBackslashes(std::string_view text) { return ReplaceChar('/', '\\', text); }

int64_t FileSizeOf(const std::string& name) {
  // A failure inside the search (even exhausted memory) means "no size".
  try {
    const PlatformEntry entry =
        PlatformFindEntry(PlatformWantsBackslashes() ? ToBackslashes(name) : name);
    return entry.found ? entry.size : -1;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}
