// The vector path for WebAssembly's 128-bit SIMD, the same design as the SSE2
// path: blocks of plain ASCII in one store, other ordinary bytes through the
// table of their forms; the line join's rounds in chunks of sixteen.
#include "encoder/VectorScan.h"

#if QUILLO_SCAN_WASM
#include <algorithm>
#include <cstring>

#include "encoder/OrdinaryBytes.h"
#include "encoder/ScanSteps.h"
#include "encoder/WindowEscapes.h"
#include "encoder/VectorOpsWasm.h"

namespace {
namespace wasm {

#include "encoder/PlainBlockWriters.inc"
#include "encoder/VectorScan.inc"
#include "encoder/LineEnds.inc"
#include "encoder/AsciiRuns.inc"

}  // namespace wasm
}  // namespace

const VectorRounds kVectorRoundsWasm = {wasm::FindLoneLineEndOrNul, wasm::FindLineEndOrNul,
                                          wasm::JoinLineRuns, wasm::AsciiRunLength};

size_t EncodeVectorWasm(const ScanText& src, OutputSink& sink) {
  return wasm::EncodeVector(src, sink);
}
#endif
