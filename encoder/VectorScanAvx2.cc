// The vector path for processors with AVX2: the shuffle writers
// (ShuffleWriters.inc) and windows classified 32 bytes at a time; and the
// hex pairs of the output by shuffles, 32 bytes at a time; the line join's
// rounds in chunks of 32. Compiled
// for AVX2 (and the population count and bit manipulation instructions that
// come with it) function by function, so the rest of the program still runs
// on any x86 processor; it is called only when the processor reports all of
// them.
#include "encoder/VectorScan.h"

#if QUILLO_SCAN_X86
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "encoder/OrdinaryBytes.h"
#include "encoder/ScanSteps.h"
#include "encoder/ShuffleTables.h"
#include "encoder/WindowEscapes.h"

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

#include "encoder/ShuffleWriters.inc"

// A window is classified 32 bytes at a time: the same operations on the
// full width of the registers, beside those on sixteen bytes. A comparison
// is a chunk whose lanes are all ones or all zeros.
using ::And;
using ::Equal;
using ::HighBytes;
using ::InRange;
using ::Or;
using ::SaturatingSub;
using ::Xor;
using ::AnyLane;
using Chunk = __m256i;
using ChunkTest = Chunk;
inline constexpr int kChunksPerWindow = 2;
inline Chunk LoadChunk(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void StoreChunk(char* out, Chunk v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v); }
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
#include "encoder/LineEnds.inc"
#include "encoder/AsciiRuns.inc"

// Sixteen output bytes of chunk k (see HexShuffles) in each 128-bit lane.
inline __m256i HexChunk(__m256i digits, int k) {
  const __m256i pattern = _mm256_broadcastsi128_si256(LoadTable(shuffle_tables::kHex.pattern[k]));
  const __m256i blanks = _mm256_broadcastsi128_si256(LoadTable(shuffle_tables::kHex.blanks[k]));
  return _mm256_or_si256(_mm256_shuffle_epi8(digits, pattern), blanks);
}

// The 32 bytes at p as hex pairs with a blank after each: 96 bytes, the
// 48 of each 128-bit lane rendered side by side.
inline void WriteHexPairs32(const unsigned char* p, char* out) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i digits = _mm256_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F',
                                          '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
  const __m256i low4 = _mm256_set1_epi8(0x0F);
  const __m256i high = _mm256_shuffle_epi8(digits, _mm256_and_si256(_mm256_srli_epi16(v, 4), low4));
  const __m256i low = _mm256_shuffle_epi8(digits, _mm256_and_si256(v, low4));
  const __m256i first = _mm256_unpacklo_epi8(high, low);   // digits 0-15 of each lane
  const __m256i second = _mm256_unpackhi_epi8(high, low);  // digits 16-31 of each lane
  const __m256i middle = _mm256_alignr_epi8(second, first, 8);
  const __m256i c0 = HexChunk(first, 0), c1 = HexChunk(middle, 1), c2 = HexChunk(second, 2);
  Store(out, _mm256_castsi256_si128(c0));
  Store(out + 16, _mm256_castsi256_si128(c1));
  Store(out + 32, _mm256_castsi256_si128(c2));
  Store(out + 48, _mm256_extracti128_si256(c0, 1));
  Store(out + 64, _mm256_extracti128_si256(c1, 1));
  Store(out + 80, _mm256_extracti128_si256(c2, 1));
}

}  // namespace avx2
}  // namespace

char* WriteHexBytesAvx2(const unsigned char* bytes, size_t count, char* out) {
  size_t i = 0;
  for (; i + 32 <= count; i += 32, out += 96) avx2::WriteHexPairs32(bytes + i, out);
  return WriteHexBytes(bytes + i, count - i, out);
}

const VectorRounds kVectorRoundsAvx2 = {avx2::FindLoneLineEndOrNul, avx2::FindLineEndOrNul,
                                          avx2::JoinLineRuns, avx2::AsciiRunLength};

size_t EncodeVectorAvx2(const ScanText& src, OutputSink& sink) {
  return avx2::EncodeVector(src, sink);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
