// The sixteen-byte vector operations that the vector scan (VectorScan.inc) is
// written over, for SSE2. VectorOpsNeon.h has the same names for NEON.
//
// A comparison gives a vector whose lanes are all ones or all zeros; Lanes()
// turns one into a LaneMask with kBitsPerLane bits per lane, lane 0 lowest.
// Here that is pmovmskb's mask, one bit per lane.
//
// Internal linkage: each file that includes this compiles it for its own
// instruction set (the AVX2 path includes it inside its AVX2 region), and no
// copy may stand in for another at link time.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace {

using Vec16 = __m128i;
using LaneMask = uint32_t;
inline constexpr int kBitsPerLane = 1;

inline Vec16 Load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(char* out, Vec16 v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v); }
inline Vec16 Splat(char c) { return _mm_set1_epi8(c); }

inline Vec16 Equal(Vec16 v, char c) { return _mm_cmpeq_epi8(v, Splat(c)); }
// Bytes of `v` from lo to hi (a range of at most 127 values).
// One signed comparison: v - lo + 0x80 puts the bytes from lo to hi at the
// bottom of the signed range and wraps every other byte above them.
inline Vec16 InRange(Vec16 v, char lo, char hi) {
  return _mm_cmplt_epi8(_mm_add_epi8(v, Splat(static_cast<char>(0x80 - lo))),
                        Splat(static_cast<char>(0x80 + hi - lo + 1)));
}
// v - c in each lane, unsigned, held at 0 where c is larger.
inline Vec16 SaturatingSub(Vec16 v, char c) { return _mm_subs_epu8(v, Splat(c)); }
inline Vec16 And(Vec16 a, Vec16 b) { return _mm_and_si128(a, b); }
inline Vec16 Or(Vec16 a, Vec16 b) { return _mm_or_si128(a, b); }
inline Vec16 Xor(Vec16 a, Vec16 b) { return _mm_xor_si128(a, b); }
// Lanes that hold a byte from 0x80.
inline Vec16 HighBytes(Vec16 v) { return _mm_cmplt_epi8(v, _mm_setzero_si128()); }

inline LaneMask Lanes(Vec16 comparison) { return static_cast<LaneMask>(_mm_movemask_epi8(comparison)); }
inline bool AnyLane(Vec16 comparison) { return _mm_movemask_epi8(comparison) != 0; }
// One bit per lane of four comparisons, the first one's lane 0 lowest.
inline uint64_t Bits64(const Vec16 (&comparisons)[4]) {
  uint64_t bits = 0;
  for (int i = 0; i < 4; ++i)
    bits |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(comparisons[i]))) << (16 * i);
  return bits;
}
// The lanes of `v` that hold a byte from 0x80, and whether there is none.
inline LaneMask HighLanes(Vec16 v) { return static_cast<LaneMask>(_mm_movemask_epi8(v)); }
inline bool AllAscii(Vec16 v) { return _mm_movemask_epi8(v) == 0; }

}  // namespace
