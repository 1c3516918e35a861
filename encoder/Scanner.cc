/*
 * Chooses the scan path and runs the scan with it. BestScanPath asks the processor once, and
 * ScanPathAvailable treats each x86 path as also allowing the narrower ones below it. ScanStretch
 * lets a vector path encode what it can, then hands its stop position and the shared EscapeReader
 * to ScanPortable. The portable path finishes the stretch and may leave an escape open for the
 * next stretch. FinishScan must come last, to decide that escape at the text's end.
 */
#include "encoder/Scanner.h"

#include <algorithm>

#include "SrcLib/uLib/Processor.h"
#include "encoder/Escapes.h"
#include "encoder/OrdinaryBytes.h"
#include "encoder/ScanSteps.h"
#include "encoder/VectorScan.h"

ScanPath BestScanPath() {
#if QUILLO_SCAN_X86
  // The static is set on the first call, so the feature checks run once per process.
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
      // A processor whose best is AVX-512 can also run the AVX2 and SSE2 paths, while NEON and
      // Wasm match only themselves.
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

// Returns nullptr for the portable path and for any path this build lacks.
const VectorRounds* VectorRoundsOf([[maybe_unused]] ScanPath path) {
#if QUILLO_SCAN_X86
  if (path == ScanPath::kSse2) return &kVectorRoundsSse2;
  if (path == ScanPath::kAvx2) return &kVectorRoundsAvx2;
  if (path == ScanPath::kAvx512) return &kVectorRoundsAvx512;
#endif
#if QUILLO_SCAN_NEON
  if (path == ScanPath::kNeon) return &kVectorRoundsNeon;
#endif
#if QUILLO_SCAN_WASM
  if (path == ScanPath::kWasmSimd) return &kVectorRoundsWasm;
#endif
  return nullptr;
}

HexWriter HexWriterFor([[maybe_unused]] ScanPath path) {
#if QUILLO_SCAN_X86
  // AVX-512 reuses the AVX2 hex writer; Wasm and the portable path fall through to the table
  // writer.
  if (path == ScanPath::kAvx2 || path == ScanPath::kAvx512) return WriteHexBytesAvx2;
  if (path == ScanPath::kSse2) return WriteHexBytesSse2;
#endif
#if QUILLO_SCAN_NEON
  if (path == ScanPath::kNeon) return WriteHexBytesNeon;
#endif
  return WriteHexBytes;
}

void ScanPortable(const ScanText& src, size_t at, EscapeReader& escape, bool acceptEscapes, OutputSink& sink,
                  EscapeEvents* events) {
  const auto* t = reinterpret_cast<const unsigned char*>(src.text);
  const size_t size = src.size;
  while (at < size) {
    // An escape carried in from an earlier stretch or opened just above is fed first. It is
    // written only once decided; otherwise it stays open past the stretch's end.
    if (EscapeOpen(escape)) {
      const size_t next = FeedEscape(escape, t, at, size);
      if (events && escape.stage == EscapeReader::kAccepted) events->accepted(*events, next, escape.value);
      if (!EscapeOpen(escape)) WriteDecidedEscape(escape, sink);
      at = next;
      continue;
    }
    if (acceptEscapes && MayStartPrefix(t[at])) {
      if (events) events->begin = at;
      // The opener is not written yet: only FeedEscape's verdict decides whether it becomes a code
      // point or passes as text.
      OpenEscape(escape, t[at++]);
      continue;
    }
    // A run of ordinary bytes, at most a step's worth.
    const size_t end = std::min(size, at + 15);
    // t[at] is known not to open an escape here, so the run starts one byte on. With "ab&#", stop
    // ends at 2 and "ab" is written.
    size_t stop = at + 1;
    while (stop < end && !(acceptEscapes && MayStartPrefix(t[stop]))) ++stop;
    scan_steps::ReserveStep(sink);
    sink.pos = WriteOrdinaryText(t, size, at, stop - at, src.charset, sink.pos);
    at = stop;
  }
}

void ScanStretch([[maybe_unused]] ScanPath path, const ScanText& stretch, EscapeReader& escape, bool acceptEscapes,
                 OutputSink& sink) {
  ScanText src = stretch;
  src.escapesAsText = escape.asText;
  size_t at = 0;
  // (With escapes passed unchanged, the portable path does it all.)
  if (!EscapeOpen(escape) && acceptEscapes) {
#if QUILLO_SCAN_X86
    if (path == ScanPath::kAvx512) at = EncodeVectorAvx512(src, sink);
    if (path == ScanPath::kAvx2) at = EncodeVectorAvx2(src, sink);
    if (path == ScanPath::kSse2) at = EncodeVectorSse2(src, sink);
#endif
#if QUILLO_SCAN_NEON
    if (path == ScanPath::kNeon) at = EncodeVectorNeon(src, sink);
#endif
#if QUILLO_SCAN_WASM
    if (path == ScanPath::kWasmSimd) at = EncodeVectorWasm(src, sink);
#endif
  }
  ScanPortable(src, at, escape, acceptEscapes, sink);
}

void FinishScan(EscapeReader& escape, OutputSink& sink, EscapeEvents* events, size_t end) {
  if (!EscapeOpen(escape)) return;
  EndEscape(escape);
  if (events && escape.stage == EscapeReader::kAccepted) events->accepted(*events, end, escape.value);
  WriteDecidedEscape(escape, sink);
}

void EncodeTextBy(ScanPath path, std::string_view text, bool acceptEscapes, OutputSink& sink, Charset charset) {
  EscapeReader escape;
  // A fresh reader: the whole text is one stretch.
  ScanStretch(path, {text.data(), text.size(), charset}, escape, acceptEscapes, sink);
  FinishScan(escape, sink);
}
