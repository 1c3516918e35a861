// The vector path for NEON on 64-bit ARM, the same design as the SSE2 path:
// blocks of plain ASCII in one store, other ordinary bytes through the table
// of their forms; the hex pairs of the output sixteen bytes at a time; the
// line join's rounds in chunks of sixteen.
#include "encoder/VectorScan.h"

#if QUILLO_SCAN_NEON
#include <algorithm>
#include <cstring>

#include "encoder/OrdinaryBytes.h"
#include "encoder/ScanSteps.h"
#include "encoder/WindowEscapes.h"
#include "encoder/VectorOpsNeon.h"

namespace {
namespace neon {

#include "encoder/PlainBlockWriters.inc"
#include "encoder/VectorScan.inc"
#include "encoder/LineEnds.inc"
#include "encoder/AsciiRuns.inc"

}  // namespace neon
}  // namespace

char* WriteHexBytesNeon(const unsigned char* bytes, size_t count, char* out) {
  // The digits looked up sixteen at a time, and the three vectors of high
  // digits, low digits and blanks stored interleaved: 48 bytes.
  const uint8x16_t digits = vld1q_u8(reinterpret_cast<const uint8_t*>("0123456789ABCDEF"));
  const uint8x16_t low4 = vdupq_n_u8(0x0F);
  size_t i = 0;
  for (; i + 16 <= count; i += 16, out += 48) {
    const uint8x16_t v = vld1q_u8(bytes + i);
    const uint8x16x3_t pairs = {{vqtbl1q_u8(digits, vshrq_n_u8(v, 4)), vqtbl1q_u8(digits, vandq_u8(v, low4)),
                                 vdupq_n_u8(' ')}};
    vst3q_u8(reinterpret_cast<uint8_t*>(out), pairs);
  }
  return WriteHexBytes(bytes + i, count - i, out);
}

const VectorRounds kVectorRoundsNeon = {neon::FindLoneLineEndOrNul, neon::FindLineEndOrNul,
                                          neon::JoinLineRuns, neon::AsciiRunLength};

size_t EncodeVectorNeon(const ScanText& src, OutputSink& sink) {
  return neon::EncodeVector(src, sink);
}
#endif
