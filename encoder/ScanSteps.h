// The steps that every path of the scan shares: room in the sink, writing a
// code point, and the one step that decides any escape by the escape reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "encoder/EscapeReader.h"
#include "encoder/Escapes.h"
#include "encoder/OrdinaryBytes.h"
#include "encoder/OutputSink.h"
#include "encoder/Utf8.h"

namespace scan_steps {

// Each step of any path writes at most kMaxPieceSize bytes.
inline void ReserveStep(OutputSink& sink) {
  if (static_cast<size_t>(sink.end - sink.pos) < kMaxPieceSize) sink.drain(sink);
}

// The UTF-8 length of a code point below 0x200000 by its count of significant
// bits. A look-up: the sum of three comparisons is compiled to branches, which
// text with code points of mixed sizes mispredicts.
struct Utf8Lengths {
  unsigned char byBits[33];
};
constexpr Utf8Lengths MakeUtf8Lengths() {
  Utf8Lengths table{};
  for (int bits = 0; bits <= 32; ++bits) table.byBits[bits] = bits <= 7 ? 1 : bits <= 11 ? 2 : bits <= 16 ? 3 : 4;
  return table;
}
inline constexpr Utf8Lengths kUtf8Lengths = MakeUtf8Lengths();

// The UTF-8 bytes of a code point below 0x200000 in the low lanes of a word,
// first byte lowest, and their count. No branch on the length, which text
// with code points of mixed sizes would mispredict: the four-byte form's six-
// bit groups are spread over the lanes, the unused leading lanes shifted out
// and the markers of the length put on.
inline uint32_t Utf8Word(uint32_t v, uint32_t* length) {
  const uint32_t n = kUtf8Lengths.byBits[32 - __builtin_clz(v | 1)];
  static constexpr uint32_t kMarkers[5] = {0, 0, 0x80C0, 0x8080E0, 0x808080F0};
  const uint32_t groups = (v >> 18) | ((v >> 12) & 0x3F) << 8 | ((v >> 6) & 0x3F) << 16 | (v & 0x3F) << 24;
  const uint32_t word = (groups >> (32 - 8 * n)) | kMarkers[n];
  *length = n;
  // The one-byte form is v itself (the groups above lost its bit 6), taken
  // by a mask: a choice written as a condition is compiled to a branch.
  const uint32_t single = 0u - static_cast<uint32_t>(n == 1);
  return (word & ~single) | (v & single);
}

// Writes the UTF-8 bytes of the code point (1 to 0x7FFFFFFF) at `out` and
// returns the new end. Stores up to three bytes past what it writes.
inline char* WriteCodePointAt(uint32_t v, char* out) {
  if (v < 0x200000) {
    // All four bytes are stored; those past the length are overwritten later.
    uint32_t length;
    const uint32_t word = Utf8Word(v, &length);
    const unsigned char bytes[4] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                                    static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
    std::memcpy(out, bytes, 4);
    return out + length;
  }
  return out + Utf8Bytes(static_cast<int32_t>(v), out);
}

inline void WriteCodePoint(uint32_t v, OutputSink& sink) { sink.pos = WriteCodePointAt(v, sink.pos); }

// Writes the escape at `at` if it is accepted (by `writeAccepted`), or else
// its first character at `out`, which it moves on; returns where the scan
// goes on. A rejected escape consumes only that character: the bytes it read
// after it can begin no escape, so they are ordinary text that the caller
// writes by its own faster means (a rejected "&#" with a million blanks need not fit in `out`).
// Returns `at`, having written nothing, for a four-character escape that the
// text's end cuts short, which only what follows the text can decide (the
// end of the text accepts it, a line end or the next piece may not). Any
// other escape that the end leaves open is rejected: whatever follows a
// stretch of the scan rejects it (ScanStretch).
template <typename WriteAccepted>
inline size_t TakeEscapeOrByte(const ScanText& src, size_t at, char*& out, WriteAccepted writeAccepted) {
  const auto* t = reinterpret_cast<const unsigned char*>(src.text);
  EscapeReader escape;
  escape.asText = src.escapesAsText;
  OpenEscape(escape, t[at]);
  const size_t next = FeedEscape(escape, t, at + 1, src.size);
  if (escape.stage == EscapeReader::kAccepted) {
    writeAccepted(escape);
    return next;
  }
  if (escape.stage == EscapeReader::kPlain && escape.digitCount >= 2) return at;
  out = WriteOrdinaryBytes(t + at, 1, out);
  return at + 1;
}

inline size_t WriteEscapeOrByteAt(const ScanText& src, size_t at, char*& out) {
  return TakeEscapeOrByte(src, at, out, [&out](const EscapeReader& escape) {
    out = WriteCodePointAt(escape.value, out);
  });
}

// The same through `sink`, where an accepted escape written as its own bytes
// (src.escapesAsText) may be longer than a step.
inline size_t WriteEscapeOrByte(const ScanText& src, size_t at, OutputSink& sink) {
  if (!src.escapesAsText) return WriteEscapeOrByteAt(src, at, sink.pos);
  return TakeEscapeOrByte(src, at, sink.pos, [&sink](EscapeReader& escape) { WriteDecidedEscape(escape, sink); });
}

}  // namespace scan_steps
