// The escapes found in one window of the scan (EscapeWindow.inc), recorded so
// that their values and UTF-8 forms can be worked out together, and the way
// to work them out one by one. A path with wide enough vectors decodes four at
// a time instead (VectorScanAvx2.cc); both fill the same fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "encoder/EscapeWords.h"
#include "encoder/ScanSteps.h"

// At most 16 escapes fit in a window of 64 bytes (the shortest, "&#1;", has
// four). The arrays are longer so that four lanes can always be read from
// any index below 16.
inline constexpr unsigned kWindowEscapesMax = 16;
inline constexpr unsigned kWindowLanes = kWindowEscapesMax + 4;

// How many bytes a window reads from where it begins: its 64 positions, the
// eleven bytes that an escape beginning in them may take, and the widest
// loads past them.
inline constexpr size_t kWindowReadable = 96;

// What `length` holds for an escape whose value needs the five- or six-byte
// form, which only the general writer makes.
inline constexpr uint32_t kLongForm = 7;

struct WindowEscapes {
  // Filled for each escape by the window (at most seven digits, so that the
  // byte before them is in the word too), and for the lanes after the last
  // one up to the next multiple of four with no digits:
  alignas(32) uint64_t digits[kWindowLanes];    // the eight bytes that end with its last digit
  alignas(32) uint64_t lowLanes[kWindowLanes];  // bits below its digits: 64 - 8 * (count of digits)
  // Filled by the decoding:
  alignas(32) uint32_t value[kWindowLanes];
  alignas(32) uint32_t word[kWindowLanes];    // UTF-8 bytes, first byte lowest
  alignas(32) uint32_t length[kWindowLanes];  // 1-4; 0 for the value 0 (not accepted); or kLongForm
  // Where each lies in the window: its first byte and its last.
  unsigned char start[kWindowEscapesMax], end[kWindowEscapesMax];
  unsigned count = 0;
};

// The value of the digits in the top lanes of `digits` above `lowLanes` bits
// (8 to 56), hex or decimal: decimal after the "#" of "&#", hex after any
// other byte ("x", "X", "{", "[", "u", "+").
inline bool WindowDigitsAreDecimal(uint64_t digits, uint64_t lowLanes) {
  return (digits >> (lowLanes - 8) & 0xFF) == '#';
}
inline uint32_t WindowDigitsValue(uint64_t digits, uint64_t lowLanes) {
  using namespace escape_words;
  const uint64_t top = digits & (~uint64_t{0} << lowLanes);
  // One kind at a time: a page of references is mostly of one kind, so the
  // choice is taken the same way time after time. (Paths that decode four
  // at once work out both kinds and take one by a mask.)
  return WindowDigitsAreDecimal(digits, lowLanes) ? JoinDecimalLanes(top & kLanes * 0x0F)
                                                  : JoinHexLanes(NibbleLanes(top));
}

// Decodes the recorded escapes one at a time.
inline void DecodeEachWindowEscape(WindowEscapes& escapes) {
  for (unsigned k = 0; k < escapes.count; ++k) {
    const uint32_t v = WindowDigitsValue(escapes.digits[k], escapes.lowLanes[k]);
    uint32_t length;
    const uint32_t word = scan_steps::Utf8Word(v, &length);
    escapes.value[k] = v;
    escapes.word[k] = word;
    escapes.length[k] = v == 0 ? 0 : v >= 0x200000 ? kLongForm : length;
  }
}

