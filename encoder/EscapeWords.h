// Digits read a word at a time: eight bytes as a number, one byte to a lane,
// and the value of the hex or decimal digits in its lanes joined without a
// loop or a branch on their count.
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

// The value of the four hex digits at p (eight bytes readable), the first
// most significant.
inline uint32_t FourHexDigitsValue(const unsigned char* p) {
  return JoinHexLanes(NibbleLanes(Load64(p) & 0xFFFFFFFFull) << 32);
}

}  // namespace escape_words
