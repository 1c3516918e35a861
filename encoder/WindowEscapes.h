// The escapes found in one window of the scan (EscapeWindow.inc), recorded so
// that their values and UTF-8 forms can be worked out together, and the way
// to work them out one by one. A path with wide enough vectors decodes four at
// a time instead (ShuffleWriters.inc); both fill the same fields.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "encoder/ScanSteps.h"

// Digits read a word at a time: eight bytes as a number, one byte to a lane,
// and the value of the hex or decimal digits in its lanes joined without a
// loop or a branch on their count.
namespace escape_words {

inline constexpr uint64_t kLanes = 0x0101010101010101ull;

// Eight bytes as a number, the first in the low lane, on any byte order.
inline uint64_t Load64(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// Each hex digit's value in its lane: '0'-'9' have 0 in bit 6, letters 1.
inline uint64_t NibbleLanes(uint64_t w) { return (w & kLanes * 0x0F) + 9 * ((w >> 6) & kLanes); }

// The number whose hex digits stand in the lanes, the first lane most
// significant: neighbouring lanes are joined pair by pair.
inline uint32_t JoinHexLanes(uint64_t n) {
  n = ((n << 4) | (n >> 8)) & 0x00FF00FF00FF00FFull;
  n = ((n << 8) | (n >> 16)) & 0x0000FFFF0000FFFFull;
  return static_cast<uint32_t>((n << 16) | (n >> 32));
}

// The same for decimal digits (values 0-9 in the lanes).
inline uint32_t JoinDecimalLanes(uint64_t n) {
  n = n * 10 + (n >> 8);
  n = (((n & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((n >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  return static_cast<uint32_t>(n);
}

// The value of the four hex digits at p (eight bytes readable), the first
// most significant.
inline uint32_t FourHexDigitsValue(const unsigned char* p) {
  return JoinHexLanes(NibbleLanes(Load64(p) & 0xFFFFFFFFull) << 32);
}

}  // namespace escape_words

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

