/*
 * Renders bytes as hex pairs with blanks, one table entry each.
 */
#include "encoder/Utf8.h"

#include <cstring>

char* WriteHexBytes(const unsigned char* bytes, size_t count, char* out) {
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(out, kHexPairs.pair[bytes[i]], 4);
    // Stores four, advances three: the next pair overwrites the pad.
    out += 3;
  }
  return out;
}
