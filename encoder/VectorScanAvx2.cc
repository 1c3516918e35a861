// The vector path for processors with AVX2: ordinary bytes from 0x80 and the
// hex rendering by byte shuffles, sixteen bytes at a time, instead of a table
// look-up per byte. Compiled for AVX2 (and the population count and bit
// manipulation instructions that come with it) function by function, so the
// rest of the program still runs on any x86 processor; it is called only when
// the processor reports all of them.
#include "encoder/VectorScan.h"

#if QUILLO_SCAN_X86
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "encoder/EscapeWords.h"
#include "encoder/OrdinaryBytes.h"
#include "encoder/ScanSteps.h"
#include "encoder/WindowEscapes.h"

namespace {

// For each pattern of high bits in eight bytes, the shuffle that makes their
// UTF-8 from a vector holding the eight one-byte forms or lead bytes (lanes
// 0-7) and the eight continuation bytes (lanes 8-15), and its length.
struct Latin1Shuffles {
  unsigned char pattern[256][16];
  unsigned char length[256];
};
constexpr Latin1Shuffles MakeLatin1Shuffles() {
  Latin1Shuffles table{};
  for (int mask = 0; mask < 256; ++mask) {
    int n = 0;
    for (int i = 0; i < 8; ++i) {
      table.pattern[mask][n++] = static_cast<unsigned char>(i);
      if (mask >> i & 1) table.pattern[mask][n++] = static_cast<unsigned char>(8 + i);
    }
    table.length[mask] = static_cast<unsigned char>(n);
    while (n < 16) table.pattern[mask][n++] = 0x80;
  }
  return table;
}
alignas(16) constexpr Latin1Shuffles kLatin1 = MakeLatin1Shuffles();

// The 48 bytes "XX " of sixteen bytes come from 32 hex digits in three
// stores of sixteen: output byte k is digit 2 * (k / 3) + k % 3, or a blank
// when k % 3 == 2. Each store takes its digits from one sixteen-byte window
// of the 32, starting at digit 0, 8 and 16.
struct HexShuffles {
  unsigned char pattern[3][16];
  unsigned char blanks[3][16];
};
constexpr HexShuffles MakeHexShuffles() {
  HexShuffles table{};
  constexpr int kWindow[3] = {0, 8, 16};
  for (int chunk = 0; chunk < 3; ++chunk) {
    for (int i = 0; i < 16; ++i) {
      const int k = 16 * chunk + i;
      const bool blank = k % 3 == 2;
      table.pattern[chunk][i] = blank ? 0x80 : static_cast<unsigned char>(2 * (k / 3) + k % 3 - kWindow[chunk]);
      table.blanks[chunk][i] = blank ? ' ' : 0;
    }
  }
  return table;
}
alignas(16) constexpr HexShuffles kHex = MakeHexShuffles();


}  // namespace

// Every byte value in all 32 lanes: the constants of the vector code below,
// read from memory. Not const, so that the compiler cannot know them: it then
// takes them as instructions' memory operands where it has no register to
// keep them in, instead of building each again from an immediate (three
// instructions, two of them on the one shuffle port) in every round of a loop.
namespace vector_constants {
struct ChunkSplats {
  unsigned char lanes[256][32];
};
constexpr ChunkSplats MakeChunkSplats() {
  ChunkSplats table{};
  for (int b = 0; b < 256; ++b) {
    for (int i = 0; i < 32; ++i) table.lanes[b][i] = static_cast<unsigned char>(b);
  }
  return table;
}
alignas(32) constinit ChunkSplats chunk_splats = MakeChunkSplats();
}  // namespace vector_constants

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,popcnt,bmi,bmi2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,popcnt,bmi,bmi2")
#endif

// The operations that VectorScan.inc is written over, here inside the AVX2
// region: compiled for AVX2 like everything around them.
#include "encoder/VectorOpsSse2.h"

namespace {
namespace avx2 {

inline __m128i LoadTable(const unsigned char* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }

// The byte c in every lane (vector_constants::chunk_splats), sixteen or 32.
inline const unsigned char* SplatOf(char c) {
  return vector_constants::chunk_splats.lanes[static_cast<unsigned char>(c)];
}
inline __m128i Constant16(char c) { return LoadTable(SplatOf(c)); }
inline __m256i Constant32(char c) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(SplatOf(c))); }

// The sixteen bytes of `v` as hex pairs with a blank after each: 48 bytes.
inline char* WriteHexPairs(__m128i v, char* out) {
  const __m128i digits = _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
  const __m128i low4 = _mm_set1_epi8(0x0F);
  const __m128i high = _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(v, 4), low4));
  const __m128i low = _mm_shuffle_epi8(digits, _mm_and_si128(v, low4));
  const __m128i first = _mm_unpacklo_epi8(high, low);   // digits 0-15
  const __m128i second = _mm_unpackhi_epi8(high, low);  // digits 16-31
  const __m128i middle = _mm_alignr_epi8(second, first, 8);
  Store(out, _mm_or_si128(_mm_shuffle_epi8(first, LoadTable(kHex.pattern[0])), LoadTable(kHex.blanks[0])));
  Store(out + 16, _mm_or_si128(_mm_shuffle_epi8(middle, LoadTable(kHex.pattern[1])), LoadTable(kHex.blanks[1])));
  Store(out + 32, _mm_or_si128(_mm_shuffle_epi8(second, LoadTable(kHex.pattern[2])), LoadTable(kHex.blanks[2])));
  return out + 48;
}

// Sixteen output bytes of chunk k (see HexShuffles) in each 128-bit lane.
inline __m256i HexChunk(__m256i digits, int k) {
  const __m256i pattern = _mm256_broadcastsi128_si256(LoadTable(kHex.pattern[k]));
  const __m256i blanks = _mm256_broadcastsi128_si256(LoadTable(kHex.blanks[k]));
  return _mm256_or_si256(_mm256_shuffle_epi8(digits, pattern), blanks);
}

// The bytes of v0 and v1 as hex pairs with a blank after each, both rendered
// at once, each in its own 128-bit lane: the 48 characters of v0 at out, then
// those of v1 at out + secondAt (at most 48, so they may overwrite the end of
// v0's).
inline void WriteHexPairs2(__m128i v0, __m128i v1, char* out, size_t secondAt) {
  const __m256i v = _mm256_setr_m128i(v0, v1);
  const __m256i digits = _mm256_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F',
                                          '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
  const __m256i low4 = _mm256_set1_epi8(0x0F);
  const __m256i high = _mm256_shuffle_epi8(digits, _mm256_and_si256(_mm256_srli_epi16(v, 4), low4));
  const __m256i low = _mm256_shuffle_epi8(digits, _mm256_and_si256(v, low4));
  const __m256i first = _mm256_unpacklo_epi8(high, low);   // digits 0-15 of each half
  const __m256i second = _mm256_unpackhi_epi8(high, low);  // digits 16-31 of each half
  const __m256i middle = _mm256_alignr_epi8(second, first, 8);
  const __m256i c0 = HexChunk(first, 0), c1 = HexChunk(middle, 1), c2 = HexChunk(second, 2);
  Store(out, _mm256_castsi256_si128(c0));
  Store(out + 16, _mm256_castsi256_si128(c1));
  Store(out + 32, _mm256_castsi256_si128(c2));
  out += secondAt;
  Store(out, _mm256_extracti128_si256(c0, 1));
  Store(out + 16, _mm256_extracti128_si256(c1, 1));
  Store(out + 32, _mm256_extracti128_si256(c2, 1));
}

// The UTF-8 of the sixteen bytes of `v` (high bits `mask`), the first
// `length0` bytes in `first` and the rest in `second`.
struct Expanded {
  __m128i first, second;
  unsigned length0, length1;
};
inline Expanded ExpandLatin1(__m128i v, unsigned mask) {
  const __m128i high = _mm_cmplt_epi8(v, _mm_setzero_si128());
  // 110000xx for a byte from 0x80, the byte itself below.
  const __m128i lead = _mm_blendv_epi8(
      v, _mm_or_si128(Constant16(static_cast<char>(0xC0)), _mm_and_si128(_mm_srli_epi16(v, 6), Constant16(3))),
      high);
  const __m128i tail = _mm_or_si128(_mm_and_si128(v, Constant16(0x3F)), Constant16(static_cast<char>(0x80)));
  const unsigned m0 = mask & 0xFF, m1 = mask >> 8;
  return {_mm_shuffle_epi8(_mm_unpacklo_epi64(lead, tail), LoadTable(kLatin1.pattern[m0])),
          _mm_shuffle_epi8(_mm_unpackhi_epi64(lead, tail), LoadTable(kLatin1.pattern[m1])), kLatin1.length[m0],
          kLatin1.length[m1]};
}

// The ordinary bytes of `v` up to the output length `length` of its first
// bytes (all sixteen: the whole expansion). Stores at most 96 bytes.
template <bool kHex>
inline char* WriteExpanded(__m128i v, unsigned mask, unsigned length, char* out) {
  if (mask == 0) {
    if (kHex) {
      WriteHexPairs(v, out);
      return out + 3 * length;
    }
    Store(out, v);
    return out + length;
  }
  const Expanded e = ExpandLatin1(v, mask);
  if (kHex) {
    WriteHexPairs2(e.first, e.second, out, 3 * e.length0);
    return out + 3 * length;
  }
  Store(out, e.first);
  Store(out + e.length0, e.second);
  return out + length;
}

// The writing operations of the writer of ordinary bytes (OrdinaryRuns.inc).
template <bool kHex>
inline char* WriteAsItStands(const unsigned char*, __m128i v, size_t count, char* out) {
  return WriteExpanded<kHex>(v, 0, static_cast<unsigned>(count), out);
}

// Two blocks as hex: both halves rendered at once.
template <bool kHex>
inline char* WriteAsItStandsPair(const unsigned char*, __m128i v0, __m128i v1, char* out) {
  if (kHex) {
    WriteHexPairs2(v0, v1, out, 48);
    return out + 96;
  }
  Store(out, v0);
  Store(out + 16, v1);
  return out + 32;
}

// Raw, without a branch on whether the first `count` bytes hold one from
// 0x80 (the expansion of all sixteen is stored; only the first count count).
// As hex pairs, the expansion costs more than the branch.
template <bool kHex>
inline char* WriteLatin1(const unsigned char*, __m128i v, unsigned high, size_t count, char* out) {
  const unsigned used = high & ((1u << count) - 1);
  const unsigned length = static_cast<unsigned>(count) + static_cast<unsigned>(__builtin_popcount(used));
  if (kHex) return WriteExpanded<kHex>(v, used ? high : 0, length, out);
  const Expanded e = ExpandLatin1(v, high);
  Store(out, e.first);
  Store(out + e.length0, e.second);
  return out + length;
}
inline constexpr bool kLatin1WithoutBranch = true;

// Each byte of v as a hex digit: its value in `nibble` (meaningless for other
// bytes) and a lane that is not 0 in the returned vector when it is one.
inline __m256i ReadHexDigits(__m256i v, __m256i* nibble) {
  // A byte is a hex digit when its low half and its high half agree: 0-9
  // under high half 3 (bit 0), 1-6 under high half 4 or 6 (bit 1).
  const __m256i lowClass = _mm256_setr_epi8(1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0,  //
                                            1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0);
  const __m256i highClass = _mm256_setr_epi8(0, 0, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                             0, 0, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i letterAdd = _mm256_setr_epi8(0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                             0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i low = _mm256_and_si256(v, _mm256_set1_epi8(0x0F));
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
  *nibble = _mm256_add_epi8(low, _mm256_shuffle_epi8(letterAdd, high));
  return _mm256_and_si256(_mm256_shuffle_epi8(lowClass, low), _mm256_shuffle_epi8(highClass, high));
}

// Four plain-form escapes side by side at p, p + 6, p + 12 and p + 18
// (32 bytes readable): each is tested and read in its own eight-byte lane,
// its four digits in the low half and its prefix after them. Writes those
// that follow one another from p on and returns how many (0 to 4).
template <bool kHex>
inline unsigned WritePlainEscapes4(const unsigned char* p, OutputSink& sink) {
  const __m256i text = _mm256_setr_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)));
  const __m256i lanes = _mm256_shuffle_epi8(
      text, _mm256_setr_epi8(2, 3, 4, 5, 0, 1, -1, -1, 8, 9, 10, 11, 6, 7, -1, -1, 2, 3, 4, 5, 0, 1, -1, -1, 8, 9, 10,
                             11, 6, 7, -1, -1));
  __m256i nibbles;
  const __m256i notHex = _mm256_cmpeq_epi8(ReadHexDigits(lanes, &nibbles), _mm256_setzero_si256());
  const __m256i isPrefix = _mm256_or_si256(
      _mm256_or_si256(_mm256_cmpeq_epi16(lanes, _mm256_set1_epi16('\\' | 'u' << 8)),
                      _mm256_cmpeq_epi16(lanes, _mm256_set1_epi16('\\' | 'x' << 8))),
      _mm256_cmpeq_epi16(lanes, _mm256_set1_epi16('U' | '+' << 8)));
  // Bytes 0-3 of each lane must be hex digits, bytes 4-5 the prefix.
  const __m256i digitBytes = _mm256_set1_epi64x(0x00000000FFFFFFFFll);
  const __m256i valid = _mm256_or_si256(_mm256_andnot_si256(notHex, digitBytes), _mm256_andnot_si256(digitBytes, isPrefix));
  // The four digits' values joined into the low 32 bits of the lane.
  const __m256i pairs = _mm256_maddubs_epi16(nibbles, _mm256_set1_epi16(0x0110));
  const __m256i values = _mm256_and_si256(_mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00010100)),
                                          _mm256_set1_epi64x(0xFFFF));
  // A lane fails on any byte that is not what it should be, or a value of 0.
  const unsigned failed = (~static_cast<unsigned>(_mm256_movemask_epi8(valid)) |
                           static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi64(values, _mm256_setzero_si256())))) &
                          0x3F3F3F3Fu;
  const unsigned count = failed ? static_cast<unsigned>(__builtin_ctz(failed)) / 8 : 4;
  if (count == 0) return 0;
  alignas(32) uint32_t word[8];
  alignas(32) int32_t length[8];
  // UTF-8 of values below 0x10000: one, two or three bytes, first byte lowest.
  const __m256i v = values;
  const __m256i tail = _mm256_set1_epi32(0x3F);
  const __m256i mark = _mm256_set1_epi32(0x80);
  const __m256i two = _mm256_or_si256(
      _mm256_or_si256(_mm256_set1_epi32(0xC0), _mm256_srli_epi32(v, 6)),
      _mm256_slli_epi32(_mm256_or_si256(mark, _mm256_and_si256(v, tail)), 8));
  const __m256i three = _mm256_or_si256(
      _mm256_or_si256(_mm256_or_si256(_mm256_set1_epi32(0xE0), _mm256_srli_epi32(v, 12)),
                      _mm256_slli_epi32(_mm256_or_si256(mark, _mm256_and_si256(_mm256_srli_epi32(v, 6), tail)), 8)),
      _mm256_slli_epi32(_mm256_or_si256(mark, _mm256_and_si256(v, tail)), 16));
  const __m256i from80 = _mm256_cmpgt_epi32(v, _mm256_set1_epi32(0x7F));
  const __m256i from800 = _mm256_cmpgt_epi32(v, _mm256_set1_epi32(0x7FF));
  const __m256i utf8 = _mm256_blendv_epi8(_mm256_blendv_epi8(v, two, from80), three, from800);
  // Lanes from `count` on get length 0: all four are stored, without a loop
  // whose end (where a run of escapes breaks) would mispredict.
  const __m256i taken = _mm256_cmpgt_epi64(_mm256_set1_epi64x(count), _mm256_setr_epi64x(0, 1, 2, 3));
  _mm256_store_si256(reinterpret_cast<__m256i*>(length),
                     _mm256_and_si256(taken, _mm256_sub_epi32(_mm256_sub_epi32(_mm256_set1_epi32(1), from80), from800)));
  char* out = sink.pos;
  if (kHex) {
    // The four words side by side as hex pairs, twelve characters each; each
    // escape takes the pairs of its own bytes.
    alignas(16) char pairs[48];
    WriteHexPairs(_mm256_castsi256_si128(_mm256_permutevar8x32_epi32(utf8, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6))),
                  pairs);
    for (unsigned i = 0; i < 4; ++i) {
      std::memcpy(out, pairs + 12 * i, 12);
      out += 3 * length[2 * i];
    }
    sink.pos = out;
    return count;
  }
  _mm256_store_si256(reinterpret_cast<__m256i*>(word), utf8);
  for (unsigned i = 0; i < 4; ++i) {
    std::memcpy(out, &word[2 * i], 4);
    out += length[2 * i];
  }
  sink.pos = out;
  return count;
}

#include "encoder/PlainEscapeWindow.inc"

// Plain-form escapes a window of 32 positions at a time while the windows
// hold nothing else but ASCII text, then four at a time while four follow one
// another. Windows are tried only when another escape seems to follow this
// one (a '\\' or 'U' six or seven bytes on): text with an escape here and
// there would pay for a window test at each.
template <bool kHex>
inline size_t WritePlainEscapeRun(const CloserCache& cache, size_t at, OutputSink& sink) {
  const auto* t = reinterpret_cast<const unsigned char*>(cache.text);
  const size_t size = cache.size;
  char* out = sink.pos;
  const bool another = t[at + 6] == '\\' || t[at + 6] == 'U' || t[at + 7] == '\\' || t[at + 7] == 'U';
  while (another && at + 64 <= size && static_cast<size_t>(sink.end - out) >= kMaxPieceSize) {
    const size_t taken = WritePlainEscapeWindow<kHex>(t + at, out);
    if (taken == 0) break;
    at += taken;
  }
  sink.pos = out;
  while (at + 32 <= size && static_cast<size_t>(sink.end - sink.pos) >= kMaxPieceSize) {
    const unsigned count = WritePlainEscapes4<kHex>(t + at, sink);
    at += 6 * count;
    if (count < 4) break;
  }
  return at;
}

// The escapes of a window four at a time, each in its own 64-bit lane: the
// digits are cut to their count, read as hex and as decimal digits by
// multiply-adds of neighbouring lanes, one of the two kept, and the value
// turned into UTF-8 in 32-bit lanes (and, for hex output, into the hex
// pairs of its four bytes).
inline __m256i LoadLanes(const uint64_t* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }

template <bool kHex>
inline void DecodeWindowEscapes(WindowEscapes& escapes) {
  const __m256i lowNibbles = _mm256_set1_epi8(0x0F);
  for (unsigned k = 0; k < escapes.count; k += 4) {
    const __m256i raw = LoadLanes(escapes.digits + k), lowLanes = LoadLanes(escapes.lowLanes + k);
    const __m256i digits = _mm256_and_si256(raw, _mm256_sllv_epi64(_mm256_set1_epi64x(-1), lowLanes));
    const __m256i low = _mm256_and_si256(digits, lowNibbles);
    // Letters have bit 6 set, the digits 0-9 not: a letter's value is its
    // low nibble + 9.
    const __m256i letters = _mm256_and_si256(_mm256_srli_epi16(digits, 6), _mm256_set1_epi8(1));
    const __m256i nibbles = _mm256_add_epi8(low, _mm256_add_epi8(_mm256_slli_epi16(letters, 3), letters));
    // Pairs of digits into 16 bits, pairs of pairs into 32: the first digit
    // is the most significant. Then the two halves of each lane joined.
    const __m256i hexQuads =
        _mm256_madd_epi16(_mm256_maddubs_epi16(nibbles, _mm256_set1_epi16(0x0110)), _mm256_set1_epi32(0x00010100));
    const __m256i hexValue = _mm256_or_si256(
        _mm256_and_si256(_mm256_slli_epi64(hexQuads, 16), _mm256_set1_epi64x(0xFFFF0000)), _mm256_srli_epi64(hexQuads, 32));
    const __m256i decimalQuads =
        _mm256_madd_epi16(_mm256_maddubs_epi16(low, _mm256_set1_epi16(0x010A)), _mm256_set1_epi32(0x00010064));
    const __m256i decimalValue =
        _mm256_add_epi64(_mm256_mul_epu32(decimalQuads, _mm256_set1_epi64x(10000)), _mm256_srli_epi64(decimalQuads, 32));
    // Decimal after the "#" of "&#", the byte just below the digits.
    const __m256i before = _mm256_srlv_epi64(raw, _mm256_sub_epi64(lowLanes, _mm256_set1_epi64x(8)));
    const __m256i decimal =
        _mm256_cmpeq_epi64(_mm256_and_si256(before, _mm256_set1_epi64x(0xFF)), _mm256_set1_epi64x('#'));
    const __m256i value64 = _mm256_blendv_epi8(hexValue, decimalValue, decimal);
    const __m128i v =
        _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(value64, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
    // UTF-8, first byte lowest: the continuation bytes of the last three
    // six-bit groups, then the one-, two-, three- and four-byte forms.
    const __m128i tail = _mm_set1_epi32(0x3F), mark = _mm_set1_epi32(0x80);
    const __m128i c0 = _mm_or_si128(mark, _mm_and_si128(v, tail));
    const __m128i c1 = _mm_or_si128(mark, _mm_and_si128(_mm_srli_epi32(v, 6), tail));
    const __m128i c2 = _mm_or_si128(mark, _mm_and_si128(_mm_srli_epi32(v, 12), tail));
    const __m128i two = _mm_or_si128(_mm_or_si128(_mm_set1_epi32(0xC0), _mm_srli_epi32(v, 6)), _mm_slli_epi32(c0, 8));
    const __m128i three = _mm_or_si128(_mm_or_si128(_mm_set1_epi32(0xE0), _mm_srli_epi32(v, 12)),
                                       _mm_or_si128(_mm_slli_epi32(c1, 8), _mm_slli_epi32(c0, 16)));
    const __m128i four =
        _mm_or_si128(_mm_or_si128(_mm_set1_epi32(0xF0), _mm_srli_epi32(v, 18)),
                     _mm_or_si128(_mm_slli_epi32(c2, 8), _mm_or_si128(_mm_slli_epi32(c1, 16), _mm_slli_epi32(c0, 24))));
    const __m128i from80 = _mm_cmpgt_epi32(v, _mm_set1_epi32(0x7F));
    const __m128i from800 = _mm_cmpgt_epi32(v, _mm_set1_epi32(0x7FF));
    const __m128i from10000 = _mm_cmpgt_epi32(v, _mm_set1_epi32(0xFFFF));
    const __m128i word = _mm_blendv_epi8(_mm_blendv_epi8(_mm_blendv_epi8(v, two, from80), three, from800), four, from10000);
    // 1 to 4 by the comparisons (each -1 when true); 0 for the value 0, and
    // kLongForm from 0x200000 (at most seven hex digits: never negative).
    __m128i length = _mm_sub_epi32(_mm_sub_epi32(_mm_sub_epi32(_mm_set1_epi32(1), from80), from800), from10000);
    length = _mm_andnot_si128(_mm_cmpeq_epi32(v, _mm_setzero_si128()), length);
    length = _mm_blendv_epi8(length, _mm_set1_epi32(kLongForm), _mm_cmpgt_epi32(v, _mm_set1_epi32(0x1FFFFF)));
    _mm_store_si128(reinterpret_cast<__m128i*>(escapes.value + k), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(escapes.word + k), word);
    _mm_store_si128(reinterpret_cast<__m128i*>(escapes.length + k), length);
    if (kHex) WriteHexPairs(word, escapes.hex + 12 * k);
  }
}

// A window's text is rendered as hex pairs by shuffles, cheaply enough to
// do it once for the whole window and copy each gap from it.
inline constexpr bool kRenderHexWindows = true;

// A window is classified 32 bytes at a time: the same operations on the
// full width of the registers, beside those on sixteen bytes.
using ::And;
using ::Equal;
using ::HighBytes;
using ::InRange;
using ::Or;
using ::SaturatingSub;
using ::Xor;
using ::AnyLane;
using Chunk = __m256i;
inline constexpr int kChunksPerWindow = 2;
inline Chunk LoadChunk(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline Chunk ChunkOf(char c) { return Constant32(c); }
inline Chunk Equal(Chunk v, char c) { return _mm256_cmpeq_epi8(v, ChunkOf(c)); }
inline Chunk And(Chunk a, Chunk b) { return _mm256_and_si256(a, b); }
inline Chunk Or(Chunk a, Chunk b) { return _mm256_or_si256(a, b); }
inline Chunk Xor(Chunk a, Chunk b) { return _mm256_xor_si256(a, b); }
inline bool AnyLane(Chunk comparison) { return !_mm256_testz_si256(comparison, comparison); }
inline Chunk InRange(Chunk v, char lo, char hi) {
  return _mm256_cmpgt_epi8(ChunkOf(static_cast<char>(0x80 + hi - lo + 1)),
                           _mm256_add_epi8(v, ChunkOf(static_cast<char>(0x80 - lo))));
}
inline Chunk HighBytes(Chunk v) { return _mm256_cmpgt_epi8(_mm256_setzero_si256(), v); }
inline Chunk SaturatingSub(Chunk v, char c) { return _mm256_subs_epu8(v, ChunkOf(c)); }
inline uint64_t ChunkBits(const Chunk (&comparisons)[kChunksPerWindow]) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(comparisons[0])) |
         static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(comparisons[1]))) << 32;
}

#include "encoder/VectorScan.inc"

}  // namespace avx2
}  // namespace

size_t EncodeVectorAvx2(CloserCache& cache, size_t prefixEnd, bool hexOutput, OutputSink& sink) {
  return hexOutput ? avx2::EncodeVector<true>(cache, prefixEnd, sink)
                   : avx2::EncodeVector<false>(cache, prefixEnd, sink);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
