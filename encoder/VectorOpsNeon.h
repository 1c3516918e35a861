// The sixteen-byte vector operations that the vector scan (VectorScan.inc) is
// written over, for NEON on 64-bit ARM. VectorOpsSse2.h has the same names for
// SSE2.
//
// NEON has no instruction that gathers one bit per lane. Lanes() takes four
// instead: shifting each 16-bit pair of lanes right by four and keeping the
// low byte (shrn) leaves the high four bits of lane 2i in the low half of byte
// i and the low four bits of lane 2i+1 in its high half, so a comparison
// (lanes all ones or all zeros) comes out as a 64-bit mask with four equal
// bits per lane, lane 0 lowest, in one instruction and a move. The helpers below divide by kBitsPerLane where
// the one-bit mask of SSE2 is read as it is. Little-endian lane order.
//
// Internal linkage, like the SSE2 operations: each file that includes this
// has its own copy.
#pragma once

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

namespace {

using Vec16 = uint8x16_t;
using LaneMask = uint64_t;
inline constexpr int kBitsPerLane = 4;

inline Vec16 Load(const unsigned char* p) { return vld1q_u8(p); }
inline void Store(char* out, Vec16 v) { vst1q_u8(reinterpret_cast<uint8_t*>(out), v); }
inline Vec16 Splat(char c) { return vdupq_n_u8(static_cast<uint8_t>(c)); }

inline Vec16 Equal(Vec16 v, char c) { return vceqq_u8(v, Splat(c)); }
// Bytes of `v` from lo to hi: one unsigned comparison of v - lo, which wraps
// the bytes below lo round to the top.
inline Vec16 InRange(Vec16 v, char lo, char hi) {
  return vcleq_u8(vsubq_u8(v, Splat(lo)), Splat(static_cast<char>(hi - lo)));
}
// v - c in each lane, unsigned, held at 0 where c is larger.
inline Vec16 SaturatingSub(Vec16 v, char c) { return vqsubq_u8(v, Splat(c)); }
inline Vec16 And(Vec16 a, Vec16 b) { return vandq_u8(a, b); }
inline Vec16 Or(Vec16 a, Vec16 b) { return vorrq_u8(a, b); }
inline Vec16 Xor(Vec16 a, Vec16 b) { return veorq_u8(a, b); }
// Lanes that hold a byte from 0x80.
inline Vec16 HighBytes(Vec16 v) { return vcltzq_s8(vreinterpretq_s8_u8(v)); }

inline LaneMask Lanes(Vec16 comparison) {
  return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(comparison), 4)), 0);
}
inline bool AnyLane(Vec16 comparison) { return Lanes(comparison) != 0; }
// One bit per lane of four comparisons, the first one's lane 0 lowest: each
// lane keeps its own bit of a byte, and three rounds of pairwise sums gather
// eight lanes' bits into one byte.
inline uint64_t Bits64(const Vec16 (&comparisons)[4]) {
  static constexpr uint8_t kWeights[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t weights = vld1q_u8(kWeights);
  const uint8x16_t sum01 = vpaddq_u8(vandq_u8(comparisons[0], weights), vandq_u8(comparisons[1], weights));
  const uint8x16_t sum23 = vpaddq_u8(vandq_u8(comparisons[2], weights), vandq_u8(comparisons[3], weights));
  const uint8x16_t sum = vpaddq_u8(sum01, sum23);
  return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(sum, sum)), 0);
}
// The lanes of `v` that hold a byte from 0x80, and whether there is none (its
// largest byte is below 0x80).
inline LaneMask HighLanes(Vec16 v) { return Lanes(vcltzq_s8(vreinterpretq_s8_u8(v))); }
inline bool AllAscii(Vec16 v) { return vmaxvq_u8(v) < 0x80; }

}  // namespace
