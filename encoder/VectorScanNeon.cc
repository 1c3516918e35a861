// The vector path for NEON on 64-bit ARM, the same design as the SSE2 path:
// blocks of plain ASCII in one store, other ordinary bytes through the table
// of their forms.
#include "encoder/VectorScan.h"

#if QUILLO_SCAN_NEON
#include <algorithm>

#include "encoder/EscapeWords.h"
#include "encoder/OrdinaryBytes.h"
#include "encoder/ScanSteps.h"
#include "encoder/WindowEscapes.h"
#include "encoder/VectorOpsNeon.h"

namespace {
namespace neon {

#include "encoder/PlainBlockWriters.inc"
#include "encoder/VectorScan.inc"

}  // namespace neon
}  // namespace

size_t EncodeVectorNeon(const ScanText& src, size_t prefixEnd, OutputSink& sink) {
  return neon::EncodeVector(src, prefixEnd, sink);
}
#endif
