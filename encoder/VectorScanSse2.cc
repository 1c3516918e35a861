// The vector path for SSE2 alone: blocks of plain ASCII in one store, other
// ordinary bytes through the table of their forms.
#include "encoder/VectorScan.h"

#if QUILLO_SCAN_X86
#include <algorithm>

#include "encoder/EscapeWords.h"
#include "encoder/OrdinaryBytes.h"
#include "encoder/ScanSteps.h"
#include "encoder/VectorOpsSse2.h"

namespace {
namespace sse2 {

template <bool kHex>
inline char* WriteBlock(const unsigned char* p, Vec16 v, char* out) {
  if (!kHex && _mm_movemask_epi8(v) == 0) {
    Store(out, v);
    return out + 16;
  }
  return WriteOrdinaryBytes(p, 16, kHex, out);
}

template <bool kHex>
inline char* WriteBlockPair(const unsigned char* p, Vec16 v0, Vec16 v1, char* out) {
  return WriteBlock<kHex>(p + 16, v1, WriteBlock<kHex>(p, v0, out));
}

// Plain ASCII goes out as one store of sixteen bytes when sixteen can be read.
template <bool kHex>
inline char* WriteRun(const unsigned char* p, size_t count, bool wholeBlock, char* out) {
  if (!kHex && wholeBlock) {
    const Vec16 v = Load(p);
    if ((_mm_movemask_epi8(v) & ((1u << count) - 1)) == 0) {
      Store(out, v);
      return out + count;
    }
  }
  return WriteOrdinaryBytes(p, count, kHex, out);
}

// No wider reading of plain-form escapes: they go one at a time.
template <bool kHex>
inline size_t WritePlainEscapeRun(const unsigned char*, size_t at, size_t, OutputSink&) {
  return at;
}

#include "encoder/VectorScan.inc"

}  // namespace sse2
}  // namespace

size_t EncodeVectorSse2(CloserCache& cache, size_t prefixEnd, bool hexOutput, OutputSink& sink) {
  return hexOutput ? sse2::EncodeVector<true>(cache, prefixEnd, sink)
                   : sse2::EncodeVector<false>(cache, prefixEnd, sink);
}
#endif
