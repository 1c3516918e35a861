// Digits read a word at a time: eight bytes as a number, one byte to a lane,
// and the value of the hex or decimal digits in its lanes joined without a
// loop or a branch on their count; and the plain form read that way.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace escape_words {

inline constexpr uint64_t kLanes = 0x0101010101010101ull;
inline constexpr uint64_t kHighBits = 0x8080808080808080ull;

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

// High bit of each lane of `w` (lanes below 0x80) that lies from lo to hi.
inline uint64_t InRange(uint64_t w, unsigned char lo, unsigned char hi) {
  return (w + kLanes * (0x80 - lo)) & ~(w + kLanes * (0x7F - hi)) & kHighBits;
}

// High bit of each lane that is a hex digit.
inline uint64_t HexLanes(uint64_t w) {
  const uint64_t low = w & ~kHighBits;
  return (InRange(low, '0', '9') | InRange(low | kLanes * 0x20, 'a', 'f')) & ~w & kHighBits;
}

// Whether the first two bytes of a word (first byte lowest) are "\\u", "\\x"
// or "U+".
inline bool IsHexPrefix(uint32_t twoBytes) {
  return (twoBytes == ('\\' | 'u' << 8)) | (twoBytes == ('\\' | 'x' << 8)) | (twoBytes == ('U' | '+' << 8));
}

// The plain form at p ("\\u", "\\x" or "U+" and four hex digits; eight bytes
// readable): its code point, or 0 when it is not one with a value of at least
// 1. Exactly what the escape reader accepts there, with the same value.
inline uint32_t PlainEscapeValue(const unsigned char* p) {
  const uint64_t w = Load64(p);
  const bool isPrefix = IsHexPrefix(static_cast<uint32_t>(w & 0xFFFF));
  const uint64_t digits = (w >> 16) & 0xFFFFFFFFull;
  const bool allHex = (HexLanes(digits) & 0x80808080ull) == 0x80808080ull;
  const uint32_t value = JoinHexLanes(NibbleLanes(digits) << 32);
  return (isPrefix && allHex) ? value : 0;
}

}  // namespace escape_words
