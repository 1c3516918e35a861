/*
 * Searches a byte string for one character from a 1-based start and returns the 1-based position
 * of the first match, or 0. The case-insensitive search compares bytes through a 256-entry
 * upper-case table that BuildUpperCaseTable fills from the platform; until then, UpperCaseOf
 * returns each byte unchanged.
 */
#include "SrcLib/FastStrings/FastStrings.h"

#include <cstring>

#include "SrcLib/uLib/Failure.h"
#include "platform/Platform.h"

namespace {
// Identity until BuildUpperCaseTable runs, so a search is never undefined.
unsigned char UpperCase[256] = {};
bool UpperCaseBuilt = false;
}  // namespace

void BuildUpperCaseTable() {
  // Starts from identity, so any entry the platform call leaves alone maps a byte to itself.
  for (int i = 0; i < 256; ++i) UpperCase[i] = static_cast<unsigned char>(i);
  PlatformUpperCaseTable(UpperCase);
  UpperCaseBuilt = true;
}

unsigned char UpperCaseOf(unsigned char c) {
  return UpperCaseBuilt ? UpperCase[c] : c;
}

int32_t FindChar(std::string_view text, char c, int32_t start) {
  if (start < 1) FailUnforeseen(kFailureAssertion, "Assertion failure");
  if (text.empty() || static_cast<size_t>(start) > text.size()) return 0;
  const char* from = text.data() + (start - 1);
  const void* hit = std::memchr(from, c, text.size() - (start - 1));
  // Example: text "abca", c 'a', start 2: memchr scans "bca", hits index 3 and returns 4.
  return hit ? static_cast<int32_t>(static_cast<const char*>(hit) - text.data()) + 1 : 0;
}

int32_t FindCharNoCase(std::string_view text, char c, int32_t start) {
  // A start past the end finds nothing, while a start of 0 or below goes on to the clamp below.
  if (text.empty() || (start > 0 && static_cast<size_t>(start) > text.size())) return 0;
  if (start < 1) start = 1;
  const unsigned char wanted = UpperCaseOf(static_cast<unsigned char>(c));
  for (size_t i = static_cast<size_t>(start) - 1; i < text.size(); ++i) {
    if (UpperCaseOf(static_cast<unsigned char>(text[i])) == wanted) return static_cast<int32_t>(i) + 1;
  }
  return 0;
}

int32_t FindCharFrom(char c, std::string_view text, bool noCase, int32_t start) {
  return noCase ? FindCharNoCase(text, c, start) : FindChar(text, c, start);
}
