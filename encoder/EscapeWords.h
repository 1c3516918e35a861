// The commonest escapes read a word at a time, without a branch on their
// digits: the plain form ("\u", "\x" or "U+" and four hex digits), and the
// short forms with a closer ("&#" or "&#x", or a prefix and "{" or "[", then
// up to seven digits and the closer). Each byte of a
// word is one lane; a lane's high bit carries its test. Text that dense with
// escapes would mispredict a branch per digit or per length.
//
// The readers accept exactly what ReadEscape accepts for the texts they take,
// with the same value, and say false for everything else (ReadEscape then
// decides): they only make the common case cheaper.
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

// High bit of each lane of `w` (lanes below 0x80) that lies from lo to hi.
inline uint64_t InRange(uint64_t w, unsigned char lo, unsigned char hi) {
  return (w + kLanes * (0x80 - lo)) & ~(w + kLanes * (0x7F - hi)) & kHighBits;
}

// High bit of each lane that is a decimal digit, and of each that is a hex
// digit.
inline uint64_t DecimalLanes(uint64_t w) { return InRange(w & ~kHighBits, '0', '9') & ~w; }
inline uint64_t HexLanes(uint64_t w) {
  const uint64_t low = w & ~kHighBits;
  return (InRange(low, '0', '9') | InRange(low | kLanes * 0x20, 'a', 'f')) & ~w & kHighBits;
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

// Whether the first two bytes of a word (first byte lowest) are "\\u", "\\x"
// or "U+".
inline bool IsHexPrefix(uint32_t twoBytes) {
  return (twoBytes == ('\\' | 'u' << 8)) | (twoBytes == ('\\' | 'x' << 8)) | (twoBytes == ('U' | '+' << 8));
}

// The plain form at p (eight bytes readable): its code point, or 0 when it is
// not one with a value of at least 1.
inline uint32_t PlainEscapeValue(const unsigned char* p) {
  const uint64_t w = Load64(p);
  const uint32_t prefix = static_cast<uint32_t>(w & 0xFFFF);
  const bool isPrefix = IsHexPrefix(prefix);
  const uint64_t digits = (w >> 16) & 0xFFFFFFFFull;
  const bool allHex = (HexLanes(digits) & 0x80808080ull) == 0x80808080ull;
  const uint32_t value = JoinHexLanes(NibbleLanes(digits) << 32);
  return (isPrefix && allHex) ? value : 0;
}

// Digits in the lanes of `body` up to the first `closer`, at most seven:
// sets their value (hex digits, or decimal ones when `hex` is clear) and
// their count and returns true, or false when there is no closer in the word,
// no digit before it, another byte, or a value of 0.
inline bool ReadDigitsToCloser(uint64_t body, char closer, bool hex, uint32_t* value, unsigned* count) {
  // The first closer (an exact test per lane: no borrow crosses lanes).
  const uint64_t x = body ^ (kLanes * static_cast<unsigned char>(closer));
  const uint64_t closers = ~(((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
  if (closers == 0) return false;
  const unsigned n = static_cast<unsigned>(__builtin_ctzll(closers)) / 8;  // digits before it, 0-7
  const uint64_t before = (1ull << (8 * n)) - 1;
  // Both kinds of digit are worked out and one is taken by a mask: text with
  // both kinds of reference would mispredict a branch on the kind.
  const uint64_t hexMask = 0 - static_cast<uint64_t>(hex);
  const uint64_t valid = (HexLanes(body) & hexMask) | (DecimalLanes(body) & ~hexMask);
  if (n == 0 || (valid & before) != (kHighBits & before)) return false;
  // The digits moved to the top lanes: the empty lanes below are leading zeros.
  const unsigned shift = 64 - 8 * n;
  const uint32_t hexValue = JoinHexLanes((NibbleLanes(body) & before) << shift);
  const uint32_t decimalValue = JoinDecimalLanes((body & before & kLanes * 0x0F) << shift);
  const uint32_t v = (hexValue & static_cast<uint32_t>(hexMask)) | (decimalValue & ~static_cast<uint32_t>(hexMask));
  *value = v;
  *count = n;
  return v != 0;
}

// A short reference at p ("&#" and up to seven decimal digits, or "&#x" and
// up to seven hex digits, then ";"; eleven bytes readable): sets its code
// point and its length and returns true, or false when it is none or not
// that short.
inline bool ReadShortReference(const unsigned char* p, uint32_t* codePoint, size_t* length) {
  if (p[0] != '&' || p[1] != '#') return false;
  const bool hexForm = (p[2] | 0x20) == 'x';
  unsigned count;
  // One kind of digit at a time: a page of references is nearly always of
  // one kind, so the branch is taken the same way time after time.
  const bool read = hexForm ? ReadDigitsToCloser(Load64(p + 3), ';', true, codePoint, &count)
                            : ReadDigitsToCloser(Load64(p + 2), ';', false, codePoint, &count);
  if (!read) return false;
  *length = 3 + hexForm + count;
  return true;
}

// A short braced or bracketed escape at p ("\u", "\x" or "U+", then "{" or
// "[", up to seven hex digits and the matching "}" or "]"; eleven bytes
// readable), the same way.
inline bool ReadShortBraced(const unsigned char* p, uint32_t* codePoint, size_t* length) {
  const uint32_t prefix = static_cast<uint32_t>(p[0] | p[1] << 8);
  const bool isPrefix = IsHexPrefix(prefix);
  if (!isPrefix || (p[2] != '{' && p[2] != '[')) return false;
  unsigned count;
  if (!ReadDigitsToCloser(Load64(p + 3), p[2] == '{' ? '}' : ']', true, codePoint, &count)) return false;
  *length = 4 + count;
  return true;
}

}  // namespace escape_words
