#include "encoder/Scanner.h"

#include <algorithm>

#include "SrcLib/uLib/Processor.h"
#include "encoder/Escapes.h"
#include "encoder/OrdinaryBytes.h"
#include "encoder/ScanSteps.h"
#include "encoder/VectorScan.h"

namespace {

// The portable path, from `at` to the end of the text. A prefix can begin
// only before `prefixEnd`.
void EncodeScalarFrom(CloserCache& cache, size_t at, size_t prefixEnd, bool hexOutput, OutputSink& sink) {
  const auto* t = reinterpret_cast<const unsigned char*>(cache.text);
  const size_t size = cache.size;
  while (at < size) {
    scan_steps::ReserveStep(sink);
    if (at < prefixEnd && MayStartPrefix(t[at])) {
      at = scan_steps::WriteEscapeOrByte(cache, at, hexOutput, sink);
      continue;
    }
    // A run of ordinary bytes, at most a step's worth.
    const size_t end = std::min(size, at + 15);
    size_t stop = at + 1;
    while (stop < end && !(stop < prefixEnd && MayStartPrefix(t[stop]))) ++stop;
    sink.pos = WriteOrdinaryText(t, size, at, stop - at, cache.charset, hexOutput, sink.pos);
    at = stop;
  }
}

// Where a prefix can no longer begin: it counts only when at least two
// characters follow it.
size_t PrefixEnd(std::string_view text, bool acceptEscapes) {
  return acceptEscapes && text.size() >= 4 ? text.size() - 3 : 0;
}

}  // namespace

ScanPath BestScanPath() {
#if QUILLO_SCAN_X86
  static const ScanPath best = ProcessorHasAvx512() ? ScanPath::kAvx512
                               : ProcessorHasAvx2() ? ScanPath::kAvx2
                                                    : ScanPath::kSse2;
  return best;
#elif QUILLO_SCAN_NEON
  return ScanPath::kNeon;
#elif QUILLO_SCAN_WASM
  return ScanPath::kWasmSimd;
#else
  return ScanPath::kPortable;
#endif
}

bool ScanPathAvailable(ScanPath path) {
  const ScanPath best = BestScanPath();
  switch (path) {
    case ScanPath::kPortable:
      return true;
    case ScanPath::kSse2:
      return best == ScanPath::kSse2 || best == ScanPath::kAvx2 || best == ScanPath::kAvx512;
    case ScanPath::kAvx2:
      return best == ScanPath::kAvx2 || best == ScanPath::kAvx512;
    case ScanPath::kAvx512:
      return best == ScanPath::kAvx512;
    case ScanPath::kNeon:
      return best == ScanPath::kNeon;
    case ScanPath::kWasmSimd:
      return best == ScanPath::kWasmSimd;
  }
  return false;
}

void EncodeTextBy([[maybe_unused]] ScanPath path, std::string_view text, bool hexOutput, bool acceptEscapes,
                  OutputSink& sink, bool lineEndAfter, Charset charset) {
  CloserCache cache = MakeCloserCache(text, lineEndAfter, charset);
  const size_t prefixEnd = PrefixEnd(text, acceptEscapes);
  size_t at = 0;
#if QUILLO_SCAN_X86
  if (path == ScanPath::kAvx512) at = EncodeVectorAvx512(cache, prefixEnd, hexOutput, sink);
  if (path == ScanPath::kAvx2) at = EncodeVectorAvx2(cache, prefixEnd, hexOutput, sink);
  if (path == ScanPath::kSse2) at = EncodeVectorSse2(cache, prefixEnd, hexOutput, sink);
#endif
#if QUILLO_SCAN_NEON
  if (path == ScanPath::kNeon) at = EncodeVectorNeon(cache, prefixEnd, hexOutput, sink);
#endif
#if QUILLO_SCAN_WASM
  if (path == ScanPath::kWasmSimd) at = EncodeVectorWasm(cache, prefixEnd, hexOutput, sink);
#endif
  EncodeScalarFrom(cache, at, prefixEnd, hexOutput, sink);
}

void EncodeText(std::string_view text, bool hexOutput, bool acceptEscapes, OutputSink& sink) {
  EncodeTextBy(BestScanPath(), text, hexOutput, acceptEscapes, sink);
}

void EncodeTextScalar(std::string_view text, bool hexOutput, bool acceptEscapes, OutputSink& sink) {
  EncodeTextBy(ScanPath::kPortable, text, hexOutput, acceptEscapes, sink);
}
