// The scan of a text for escape sequences: "\u263A", "\u{41}", "\x[5D0]",
// "U+{1F600}", "&#x5408;", "&#21512;". Accepted escapes become the UTF-8 bytes
// of their code point, bytes 0x80-0xFF the UTF-8 form of that ISO-8859-1
// character (or, with the text read as UTF-8, a well-formed sequence as it
// stands), and every other byte passes unchanged.
#pragma once

#include <cstdint>
#include <string_view>

#include "encoder/EscapeReader.h"
#include "encoder/Escapes.h"
#include "encoder/OutputSink.h"

// The paths the scan chooses from: the portable one, on x86 the vector
// paths for SSE2 and for processors with AVX2 (chosen when the processor
// reports it), on 64-bit ARM the NEON path, and in WebAssembly built with
// SIMD the path for its 128-bit vectors. Each writes the same bytes.
enum class ScanPath { kPortable, kSse2, kAvx2, kAvx512, kNeon, kWasmSimd };

// The best path this build and this processor have.
ScanPath BestScanPath();

// Whether this build on this processor can run `path`.
bool ScanPathAvailable(ScanPath path);

// Encodes `text` into `sink` by `path`, which must be available: escapes
// passed unchanged without `acceptEscapes`, the bytes from 0x80 that are not
// part of an escape read by `charset`. Linear in the length of `text` on
// every input. The scan writes raw bytes only; their hex pairs are rendered
// after it (OutputStages.h).
void EncodeTextBy(ScanPath path, std::string_view text, bool acceptEscapes, OutputSink& sink,
                  Charset charset = Charset::kLatin1);

// Told of each escape that the portable scan accepts, before its code point
// is written: what maps the escapes of a text. `begin` is where the last
// escape opened, kept by the scan.
struct EscapeEvents {
  void (*accepted)(EscapeEvents& events, size_t end, uint32_t codePoint);
  size_t begin = 0;
};

// Scans one stretch of a text by `path` into `sink`, going on from the
// escape that `escape` holds open (if any) and leaving in it the escape that
// the stretch's end leaves open, for what follows to decide. With kUtf8,
// `src` must not end inside a well-formed sequence that more text could
// still complete. The vector paths decide escapes by the stretch alone
// (all but a four-character one cut short by its end, which they leave to
// the portable path), so what follows the stretch must reject any other
// escape that its end leaves open: an opener, a byte from 0x80, or the end
// of the text.
void ScanStretch(ScanPath path, const ScanText& src, EscapeReader& escape, bool acceptEscapes, OutputSink& sink);

// The portable path alone, from `at` on, telling `events` (when given) of the
// escapes it accepts.
void ScanPortable(const ScanText& src, size_t at, EscapeReader& escape, bool acceptEscapes, OutputSink& sink,
                  EscapeEvents* events = nullptr);

// The end of the text: decides the escape that `escape` holds open (if any)
// and writes it, telling `events` (when given) that it ends at `end` when it
// is accepted.
void FinishScan(EscapeReader& escape, OutputSink& sink, EscapeEvents* events = nullptr, size_t end = 0);

// Writes the hex pairs of bytes[0, count) ("XX " each) at `out` and returns
// the end; may store one byte past it. The way of `path`: sixteen or 32
// bytes at a time on the vector paths of x86 and ARM, the table of pairs
// elsewhere.
using HexWriter = char* (*)(const unsigned char* bytes, size_t count, char* out);
HexWriter HexWriterFor(ScanPath path);
