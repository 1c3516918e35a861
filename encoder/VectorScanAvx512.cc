// The vector path for processors with AVX-512BW: the AVX2 path's shuffle
// writers (ShuffleWriters.inc), with the chunks that windows and UTF-8 text
// are tested in 64 bytes wide, one register for a whole window, and their
// comparisons in mask registers, one bit a lane, so that a window's bits need
// no gathering. Compiled for AVX-512 function by function and called only
// when the processor reports it and the operating system saves its
// registers.
#include "encoder/VectorScan.h"

#if QUILLO_SCAN_X86
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "encoder/EscapeWords.h"
#include "encoder/OrdinaryBytes.h"
#include "encoder/ScanSteps.h"
#include "encoder/ShuffleTables.h"
#include "encoder/WindowEscapes.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vl,avx2,popcnt,bmi,bmi2"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx2,popcnt,bmi,bmi2")
#endif

#include "encoder/VectorOpsSse2.h"

namespace {
namespace avx512 {

#include "encoder/ShuffleWriters.inc"

// The chunk: 64 bytes. A comparison is a mask, bit i for lane i.
using ::And;
using ::Equal;
using ::HighBytes;
using ::InRange;
using ::Or;
using ::SaturatingSub;
using ::Xor;
using ::AnyLane;
using Chunk = __m512i;
struct ChunkTest {
  __mmask64 lanes;
};
inline constexpr int kChunksPerWindow = 1;
inline Chunk LoadChunk(const unsigned char* p) { return _mm512_loadu_si512(p); }
inline void StoreChunk(char* out, Chunk v) { _mm512_storeu_si512(out, v); }
inline Chunk ChunkOf(char c) { return _mm512_load_si512(SplatOf(c)); }
inline ChunkTest Equal(Chunk v, char c) { return {_mm512_cmpeq_epi8_mask(v, ChunkOf(c))}; }
// Bytes of `v` from lo to hi: v - lo, unsigned, is at most hi - lo.
inline ChunkTest InRange(Chunk v, char lo, char hi) {
  return {_mm512_cmple_epu8_mask(_mm512_sub_epi8(v, ChunkOf(lo)), ChunkOf(static_cast<char>(hi - lo)))};
}
inline ChunkTest HighBytes(Chunk v) { return {_mm512_movepi8_mask(v)}; }
inline Chunk SaturatingSub(Chunk v, char c) { return _mm512_subs_epu8(v, ChunkOf(c)); }
inline Chunk And(Chunk a, Chunk b) { return _mm512_and_si512(a, b); }
inline Chunk Or(Chunk a, Chunk b) { return _mm512_or_si512(a, b); }
inline Chunk Xor(Chunk a, Chunk b) { return _mm512_xor_si512(a, b); }
inline ChunkTest And(ChunkTest a, ChunkTest b) { return {a.lanes & b.lanes}; }
inline ChunkTest Or(ChunkTest a, ChunkTest b) { return {a.lanes | b.lanes}; }
// A chunk and a test, of which only the lanes' top bits count: one
// instruction each. (Adding 0x80 flips the top bit and no other.)
inline Chunk And(ChunkTest t, Chunk v) { return _mm512_maskz_mov_epi8(t.lanes, v); }
inline Chunk Or(Chunk v, ChunkTest t) { return _mm512_mask_mov_epi8(v, t.lanes, _mm512_set1_epi8(-1)); }
inline Chunk Xor(Chunk v, ChunkTest t) { return _mm512_mask_add_epi8(v, t.lanes, v, ChunkOf('\x80')); }
inline bool AnyLane(ChunkTest t) { return t.lanes != 0; }
inline uint64_t ChunkBits(const ChunkTest (&tests)[kChunksPerWindow]) { return tests[0].lanes; }

#include "encoder/VectorScan.inc"

}  // namespace avx512
}  // namespace

size_t EncodeVectorAvx512(const ScanText& src, size_t prefixEnd, OutputSink& sink) {
  return avx512::EncodeVector(src, prefixEnd, sink);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
