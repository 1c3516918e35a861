// The vector path for SSE2 alone: blocks of plain ASCII in one store, other
// ordinary bytes through the table of their forms; and the hex pairs of the
// output sixteen bytes at a time; the line join's rounds in chunks of
// sixteen.
#include "encoder/VectorScan.h"

#if QUILLO_SCAN_X86
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "encoder/OrdinaryBytes.h"
#include "encoder/ScanSteps.h"
#include "encoder/WindowEscapes.h"
#include "encoder/VectorOpsSse2.h"

namespace {
namespace sse2 {

#include "encoder/PlainBlockWriters.inc"
#include "encoder/VectorScan.inc"
#include "encoder/LineEnds.inc"
#include "encoder/AsciiRuns.inc"

// Each byte of v as its digit's character ('0'-'9', 'A'-'F'); v holds 0-15.
inline __m128i HexDigits(__m128i v) {
  return _mm_add_epi8(_mm_add_epi8(v, Splat('0')), _mm_and_si128(_mm_cmpgt_epi8(v, Splat(9)), Splat(7)));
}

// The sixteen bytes at p as hex pairs with a blank after each: 48 bytes,
// and two more stored past them. SSE2 has no byte shuffle: the digit pairs
// are interleaved with blanks into units of four ("XY  "), and within each
// 64-bit lane the second unit is moved down over the first one's second
// blank; each lane's six bytes then go out in a store of eight (the high
// lane's straight from the register: a store, where moving it down first
// would take the one port that does the interleaving).
inline void WriteHexPairs16(const unsigned char* p, char* out) {
  const __m128i v = Load(p), low4 = Splat(0x0F), blanks = Splat(' ');
  const __m128i high = HexDigits(_mm_and_si128(_mm_srli_epi16(v, 4), low4));
  const __m128i low = HexDigits(_mm_and_si128(v, low4));
  const __m128i pairs[2] = {_mm_unpacklo_epi8(high, low), _mm_unpackhi_epi8(high, low)};
  const __m128i firstUnit = _mm_set1_epi64x(0xFFFFFF), secondUnit = _mm_set1_epi64x(0xFFFFFF000000);
  for (const __m128i pair : pairs) {
    for (const __m128i units : {_mm_unpacklo_epi16(pair, blanks), _mm_unpackhi_epi16(pair, blanks)}) {
      const __m128i six = _mm_or_si128(_mm_and_si128(units, firstUnit), _mm_and_si128(_mm_srli_epi64(units, 8), secondUnit));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), six);
      _mm_storeh_pi(reinterpret_cast<__m64*>(out + 6), _mm_castsi128_ps(six));
      out += 12;
    }
  }
}

}  // namespace sse2
}  // namespace

char* WriteHexBytesSse2(const unsigned char* bytes, size_t count, char* out) {
  // Sixteen at a time while a byte follows, whose pair covers the two bytes
  // stored past them.
  size_t i = 0;
  for (; i + 16 < count; i += 16, out += 48) sse2::WriteHexPairs16(bytes + i, out);
  return WriteHexBytes(bytes + i, count - i, out);
}

const VectorRounds kVectorRoundsSse2 = {sse2::FindLoneLineEndOrNul, sse2::FindLineEndOrNul,
                                          sse2::JoinLineRuns, sse2::AsciiRunLength};

size_t EncodeVectorSse2(const ScanText& src, OutputSink& sink) {
  return sse2::EncodeVector(src, sink);
}
#endif
