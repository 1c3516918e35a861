// The escape syntax: which characters make an escape, what value it stands
// for, and where it ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The closers that end brace, bracket and reference escapes.
enum Closer { kBrace, kBracket, kSemicolon, kCloserCount };

// Remembers, for each closer, a stretch [searched, found) known to hold none
// of it, and `found`, its next position (or the text's size for none). The
// scan only moves forward, and an escape's closer is the first one at or after
// its opener, so every byte is searched about once: a text full of openers
// without closers costs one search, not one per opener.
struct CloserCache {
  const char* text;
  size_t size;
  size_t searched[kCloserCount];
  size_t found[kCloserCount];
  // The text is a line whose line end follows it elsewhere: a plain-form
  // escape then needs all four characters, as the line end itself would
  // spoil any fewer.
  bool lineEndAfter;
};

// A cache for `text` that knows nothing yet.
CloserCache MakeCloserCache(std::string_view text, bool lineEndAfter = false);

// The search behind NextCloser, for when the cache does not know the answer.
size_t SearchCloser(CloserCache& cache, Closer which, size_t from);

// Position of the first closer at or after `from`, or cache.size for none.
// Cheap when `from` never goes back by more than a few bytes.
inline size_t NextCloser(CloserCache& cache, Closer which, size_t from) {
  if (from >= cache.searched[which] && cache.found[which] >= from) return cache.found[which];
  return SearchCloser(cache, which, from);
}

// True for the first byte of a prefix: '\' of "\u" and "\x", 'U' of "U+",
// '&' of "&#".
inline bool MayStartPrefix(unsigned char c) { return c == '\\' || c == 'U' || c == '&'; }

// Value of each byte as a hex digit, 0x80 for the bytes that are none.
struct HexDigitTable {
  unsigned char value[256];
};
constexpr HexDigitTable MakeHexDigitTable() {
  HexDigitTable table{};
  for (int c = 0; c < 256; ++c) {
    table.value[c] = c >= '0' && c <= '9'   ? c - '0'
                     : c >= 'A' && c <= 'F' ? c - 'A' + 10
                     : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                            : 0x80;
  }
  return table;
}
inline constexpr HexDigitTable kHexDigit = MakeHexDigitTable();

// The common case of ReadEscape, without a call: a plain-form escape ("\u",
// "\x" or "U+" and four hex digits) at `at` with at + 6 <= size. False when
// it is not that (ReadEscape then decides).
inline bool ReadPlainEscape(const unsigned char* t, size_t at, int32_t* codePoint) {
  const unsigned char c0 = t[at], c1 = t[at + 1];
  if (!((c0 == '\\' && (c1 == 'u' || c1 == 'x')) || (c0 == 'U' && c1 == '+'))) return false;
  const uint32_t d0 = kHexDigit.value[t[at + 2]], d1 = kHexDigit.value[t[at + 3]];
  const uint32_t d2 = kHexDigit.value[t[at + 4]], d3 = kHexDigit.value[t[at + 5]];
  const uint32_t value = d0 << 12 | d1 << 8 | d2 << 4 | d3;
  if (((d0 | d1 | d2 | d3) & 0x80) || value == 0) return false;
  *codePoint = static_cast<int32_t>(value);
  return true;
}

// The common case of a reference, without a call: "&#" and decimal digits, or
// "&#x" and hex digits, directly followed by ";" (which is then the first ";"
// after the prefix), with a value from 1 to 0x7FFFFFFF. False when it is not
// that (ReadEscape then decides).
inline bool ReadPlainReference(const unsigned char* t, size_t at, size_t size, int32_t* codePoint, size_t* next) {
  if (t[at] != '&' || t[at + 1] != '#') return false;
  size_t i = at + 2;
  uint32_t value = 0;
  if ((t[i] | 0x20) == 'x') {
    const size_t first = ++i;
    for (; i < size && kHexDigit.value[t[i]] < 16; ++i) {
      if (value > 0x0FFFFFFFu) return false;
      value = value * 16 + kHexDigit.value[t[i]];
    }
    if (i == first) return false;
  } else {
    const size_t first = i;
    for (; i < size && static_cast<unsigned>(t[i] - '0') < 10u; ++i) {
      if (value > 214748364u) return false;
      value = value * 10 + static_cast<unsigned>(t[i] - '0');
    }
    if (i == first) return false;
  }
  if (i == size || t[i] != ';' || value == 0 || value > 0x7FFFFFFFu) return false;
  *codePoint = static_cast<int32_t>(value);
  *next = i + 1;
  return true;
}

// Reads the escape that may begin at `at` (with at + 3 < size). When it is
// accepted, sets its code point (1 to 0x7FFFFFFF) and the position after it.
bool ReadEscape(CloserCache& cache, size_t at, int32_t* codePoint, size_t* next);

// Value of the text between "&#" and ";" of a decimal reference: leading
// blanks, an optional sign, then decimal digits, or hex digits after "$", "x"
// or "0x". A "-" negates (in 32 bits). 0 when the text is not such a number.
int32_t DecimalReferenceValue(std::string_view text);
