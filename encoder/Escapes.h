// The escape syntax: which characters make an escape, what value it stands
// for, and where it ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "encoder/OrdinaryBytes.h"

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
  // How the scan writes the bytes from 0x80 that are not part of an escape.
  // (The scan of a text carries this cache everywhere, so it says how the
  // text is read as well.)
  Charset charset;
};

// A cache for `text` that knows nothing yet.
CloserCache MakeCloserCache(std::string_view text, bool lineEndAfter = false, Charset charset = Charset::kLatin1);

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

// Reads the escape that may begin at `at` (with at + 3 < size). When it is
// accepted, sets its code point (1 to 0x7FFFFFFF) and the position after it.
bool ReadEscape(CloserCache& cache, size_t at, int32_t* codePoint, size_t* next);

// Value of the text between "&#" and ";" of a decimal reference: leading
// blanks, an optional sign, then decimal digits, or hex digits after "$", "x"
// or "0x". A "-" negates (in 32 bits). 0 when the text is not such a number.
int32_t DecimalReferenceValue(std::string_view text);
