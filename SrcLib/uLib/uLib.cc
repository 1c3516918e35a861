/*
 * Text helpers that trim a view by byte value, drop one pair of matching quotes, replace one
 * character throughout a copy, and look up a file's size through the platform, with slashes turned
 * into backslashes where the platform wants them. Dequote and TrimSystemText return parts of their
 * argument, not copies.
 */
#include "SrcLib/uLib/uLib.h"

#include <cstring>
#include <new>

#include "platform/Platform.h"

std::string_view Dequote(std::string_view text) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // Example: "  'a b' " trims to "'a b'" and gives "a b", while a lone quote stays because its
  // size is 1.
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
