// The sixteen-byte vector operations that the vector scan (VectorScan.inc) is
// written over, for WebAssembly's 128-bit SIMD. VectorOpsSse2.h has the same
// names for SSE2; like it, a comparison's lanes give one bit each
// (i8x16.bitmask), lane 0 lowest.
//
// Internal linkage, like the other sets' operations.
#pragma once

#include <wasm_simd128.h>

#include <cstddef>
#include <cstdint>

namespace {

using Vec16 = v128_t;
using LaneMask = uint32_t;
inline constexpr int kBitsPerLane = 1;

inline Vec16 Load(const unsigned char* p) { return wasm_v128_load(p); }
inline void Store(char* out, Vec16 v) { wasm_v128_store(out, v); }
inline Vec16 Splat(char c) { return wasm_i8x16_splat(c); }

inline Vec16 Equal(Vec16 v, char c) { return wasm_i8x16_eq(v, Splat(c)); }
// Bytes of `v` from lo to hi: one unsigned comparison of v - lo, which wraps
// the bytes below lo round to the top.
inline Vec16 InRange(Vec16 v, char lo, char hi) {
  return wasm_u8x16_le(wasm_i8x16_sub(v, Splat(lo)), Splat(static_cast<char>(hi - lo)));
}
// v - c in each lane, unsigned, held at 0 where c is larger.
inline Vec16 SaturatingSub(Vec16 v, char c) { return wasm_u8x16_sub_sat(v, Splat(c)); }
inline Vec16 And(Vec16 a, Vec16 b) { return wasm_v128_and(a, b); }
inline Vec16 Or(Vec16 a, Vec16 b) { return wasm_v128_or(a, b); }
inline Vec16 Xor(Vec16 a, Vec16 b) { return wasm_v128_xor(a, b); }
// Lanes that hold a byte from 0x80.
inline Vec16 HighBytes(Vec16 v) { return wasm_i8x16_lt(v, wasm_i8x16_splat(0)); }

inline LaneMask Lanes(Vec16 comparison) { return static_cast<LaneMask>(wasm_i8x16_bitmask(comparison)); }
inline bool AnyLane(Vec16 comparison) { return wasm_v128_any_true(comparison); }
// One bit per lane of four comparisons, the first one's lane 0 lowest.
inline uint64_t Bits64(const Vec16 (&comparisons)[4]) {
  uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint64_t>(wasm_i8x16_bitmask(comparisons[i])) << (16 * i);
  return bits;
}
// The lanes of `v` that hold a byte from 0x80, and whether there is none.
inline LaneMask HighLanes(Vec16 v) { return static_cast<LaneMask>(wasm_i8x16_bitmask(v)); }
inline bool AllAscii(Vec16 v) { return wasm_i8x16_bitmask(v) == 0; }

}  // namespace
