// The vector path for SSE2 alone: blocks of plain ASCII in one store, other
// ordinary bytes through the table of their forms.
#include "encoder/VectorScan.h"

#if QUILLO_SCAN_X86
#include <algorithm>

#include "encoder/EscapeWords.h"
#include "encoder/OrdinaryBytes.h"
#include "encoder/ScanSteps.h"
#include "encoder/WindowEscapes.h"
#include "encoder/VectorOpsSse2.h"

namespace {
namespace sse2 {

#include "encoder/PlainBlockWriters.inc"
#include "encoder/VectorScan.inc"

}  // namespace sse2
}  // namespace

size_t EncodeVectorSse2(const ScanText& src, size_t prefixEnd, OutputSink& sink) {
  return sse2::EncodeVector(src, prefixEnd, sink);
}
#endif
