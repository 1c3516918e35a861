#include "encoder/SurrogatePairs.h"

#include <new>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>


// The pairs are joined in the encoded bytes rather than in the scan, so that
// every path of the scan, and every way it has of writing escapes several at
// a time, gets the same join from one piece of code. That is exact:
// - bytes of the text below 0x80 pass as themselves, and bytes 0x80-0xFF
//   become C2 or C3 and a byte from 0x80-0xBF, so the byte ED can only be the
//   lead byte of an escape's code point from U+D000 to U+DFFF; "ED A0-AF" is
//   then a high surrogate and "ED B0-BF" a low one;
// - every byte of the text that is not part of an accepted escape writes at
//   least one byte, so two escapes stand directly side by side in the text
//   exactly when their bytes do in the output.

namespace {

constexpr size_t kPairSize = 6;
constexpr unsigned char kLead = 0xED;

// Eight bytes from `p` as a number, the first byte lowest.
uint64_t LoadLittle(const char* p) {
  uint64_t word;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, p, 8);
  } else {
    word = 0;
    for (int i = 7; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(p[i]);
  }
  return word;
}

// Bit i set for each byte i of `word` that is ED (first byte bit 0). Exact
// for every byte, so no byte's carry can flag its neighbour; the flags, one
// in the top bit of each byte, are then gathered into the low eight bits by
// one multiplication.
unsigned LeadBits(uint64_t word) {
  const uint64_t x = word ^ (0x0101010101010101u * kLead);
  const uint64_t zero = ~(((x & 0x7F7F7F7F7F7F7F7Fu) + 0x7F7F7F7F7F7F7F7Fu) | x) & 0x8080808080808080u;
  return static_cast<unsigned>(((zero >> 7) * 0x0102040810204080u) >> 56);
}

// The positions of the ED bytes among the 64 at `p`, bit i for byte i.
uint64_t LeadMask(const char* p) {
  uint64_t mask = 0;
  for (int i = 0; i < 8; ++i) mask |= uint64_t{LeadBits(LoadLittle(p + 8 * i))} << (8 * i);
  return mask;
}

// Copies `count` bytes sixteen at a time; stores up to fifteen more.
char* CopyShort(const char* from, size_t count, char* out) {
  for (size_t i = 0; i < count; i += 16) std::memcpy(out + i, from + i, 16);
  return out + count;
}

// Whether the eight bytes of `word` begin with a pair's six: ED A0-AF 80-BF
// ED B0-BF 80-BF, first byte lowest.
bool IsPair(uint64_t word) { return (word & 0xC0F0FFC0F0FFu) == 0x80B0ED80A0EDu; }

// Writes the four UTF-8 bytes of the pair in `word` at `out`. With h and l
// the low ten bits of the two surrogates, the code point is
// 0x10000 + (h << 10 | l): its bits 10-20 are u = h + 0x40, and its last two
// bytes take the low surrogate's bits where they stand.
char* WriteJoined(uint64_t word, char* out) {
  const auto low = static_cast<uint32_t>(word), high = static_cast<uint32_t>(word >> 16);
  const uint32_t u = ((low >> 2 & 0x3C0) | (high & 0x3F)) + 0x40;
  const uint32_t utf8 = 0x008080F0 | u >> 8 | (u << 6 & 0x3F00) | (u & 3) << 20 | (high & 0xFF0F0000);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &utf8, 4);
  } else {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(utf8 >> (8 * i));
  }
  return out + 4;
}

// Whether the `count` bytes at `p` (fewer than six) can begin a pair: they
// make one when a pair's own bytes fill up the rest.
bool MayBeginPair(const char* p, size_t count) {
  char filled[8] = {'\xED', '\xA0', '\x80', '\xED', '\xB0', '\x80'};
  std::memcpy(filled, p, count);
  return IsPair(LoadLittle(filled));
}

}  // namespace

char* JoinSurrogatePairs(const char* begin, const char* end, bool final, const char** rest, char* out) {
  const char* in = begin;
  for (;;) {
    // Blocks of 64 bytes: first the positions of all their ED bytes, then
    // each of them in turn. A pair at one ED does not decide where the next
    // one is looked at, so the steps need not wait for each other; the low
    // surrogate's ED of each pair is struck from the positions.
    while (end - in >= 64 + 8) {
      uint64_t leads = LeadMask(in);
      if (leads == 0) {
        // Text with few pairs: memchr finds the next ED faster.
        const auto* next = static_cast<const char*>(std::memchr(in + 64, kLead, static_cast<size_t>(end - in - 64)));
        const size_t ordinary = static_cast<size_t>((next ? next : end) - in);
        std::memcpy(out, in, ordinary);
        in += ordinary;
        out += ordinary;
        continue;
      }
      const char* copied = in;  // bytes before it are in `out`
      do {
        const int at = std::countr_zero(leads);
        leads &= leads - 1;
        const uint64_t word = LoadLittle(in + at);
        if (!IsPair(word)) continue;
        out = WriteJoined(word, CopyShort(copied, static_cast<size_t>(in + at - copied), out));
        copied = in + at + kPairSize;
        leads &= ~(uint64_t{8} << at);  // the low surrogate's ED, when it lies in this block
      } while (leads);
      // A pair at the end of the block may reach into the next one.
      if (copied < in + 64) out = CopyShort(copied, static_cast<size_t>(in + 64 - copied), out);
      in = std::max(in + 64, copied);
    }
    // The last bytes one at a time, a pair among them read from a copy.
    while (in < end && static_cast<unsigned char>(*in) != kLead) *out++ = *in++;
    if (in == end) break;
    const size_t left = static_cast<size_t>(end - in);
    if (left >= kPairSize) {
      char copy[8] = {};
      std::memcpy(copy, in, kPairSize);
      const uint64_t word = LoadLittle(copy);
      if (IsPair(word)) {
        out = WriteJoined(word, out);
        in += kPairSize;
        continue;
      }
    } else if (!final && MayBeginPair(in, left)) {
      *rest = in;
      return out;
    }
    *out++ = *in++;
  }
  *rest = end;
  return out;
}
