// The vector path for processors with AVX-512BW: the AVX2 path's shuffle
// writers (ShuffleWriters.inc), with the chunks that windows and UTF-8 text
// are tested in 64 bytes wide, one register for a whole window, and their
// comparisons in mask registers, one bit a lane, so that a window's bits need
// no gathering; the line join's rounds in one chunk, and its join by VBMI2's
// byte expansion where the processor has it. Compiled for AVX-512 function by function and called only
// when the processor reports it and the operating system saves its
// registers.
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
inline ChunkTest Xor(ChunkTest a, ChunkTest b) { return {a.lanes ^ b.lanes}; }
// A chunk and a test, of which only the lanes' top bits count: one
// instruction each. (Adding 0x80 flips the top bit and no other.)
inline Chunk And(ChunkTest t, Chunk v) { return _mm512_maskz_mov_epi8(t.lanes, v); }
inline Chunk Or(Chunk v, ChunkTest t) { return _mm512_mask_mov_epi8(v, t.lanes, _mm512_set1_epi8(-1)); }
inline Chunk Xor(Chunk v, ChunkTest t) { return _mm512_mask_add_epi8(v, t.lanes, v, ChunkOf('\x80')); }
inline bool AnyLane(ChunkTest t) { return t.lanes != 0; }
inline uint64_t ChunkBits(const ChunkTest (&tests)[kChunksPerWindow]) { return tests[0].lanes; }

#include "encoder/VectorScan.inc"
#include "encoder/LineEnds.inc"
#include "encoder/AsciiRuns.inc"

}  // namespace avx512
}  // namespace

const VectorRounds kVectorRoundsAvx512 = {avx512::FindLoneLineEndOrNul, avx512::FindLineEndOrNul,
                                            avx512::JoinLineRuns, avx512::AsciiRunLength};

size_t EncodeVectorAvx512(const ScanText& src, OutputSink& sink) {
  return avx512::EncodeVector(src, sink);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#if defined(__x86_64__)
// Each lone line end takes two slots of the output, the CR put in front of
// it and the byte itself made an LF, every other byte one. Where each byte
// goes comes from bit operations on the round's mask of lone line ends, and
// one expansion puts the 32 bytes there: short lines, whose ends a branch
// per line would mispredict, join as fast as long ones. (Outside the region
// above: it needs VBMI2 besides, and the 64-bit forms of PDEP and PEXT.)
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi2,popcnt"))) void JoinLinesByExpansion(
    const char* text, size_t size, size_t& at, size_t& from, char*& out) {
  const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
  constexpr uint64_t kEven = 0x5555555555555555u, kOdd = ~kEven;
  for (; at + 33 <= size; at += 32) {
    const char* p = text + at;
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
    const uint64_t lone = (_mm256_cmpeq_epi8_mask(v, cr) & ~_mm256_cmpeq_epi8_mask(after, lf)) |
                          (_mm256_cmpeq_epi8_mask(v, lf) & ~_mm256_cmpeq_epi8_mask(before, cr));
    // Two bits for each byte, the slot in front of it (set for a lone line
    // end) and its own; the set ones, taken in order, are the output's slots,
    // of which the bytes' own are `own`.
    const uint64_t own = _pext_u64(kOdd, _pdep_u64(lone, kEven) | kOdd);
    const unsigned length = 32 + static_cast<unsigned>(__builtin_popcountll(lone));
    const uint64_t filled = length == 64 ? ~uint64_t{0} : (uint64_t{1} << length) - 1;
    __m512i joined = _mm512_maskz_expand_epi8(own, _mm512_castsi256_si512(v));
    joined = _mm512_mask_mov_epi8(joined, filled & ~own, _mm512_set1_epi8('\r'));
    joined = _mm512_mask_mov_epi8(joined, _pdep_u64(lone, own), _mm512_set1_epi8('\n'));
    _mm512_storeu_si512(out, joined);
    out += length;
  }
  from = at;
}
#endif
#endif
