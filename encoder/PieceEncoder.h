// The encoder's one way in: a text that arrives as a sequence of pieces, each
// encoded as it comes, with the state of the scan carried from one to the
// next, so that the output is exactly that of the whole text encoded at once
// and memory does not grow with the text. An argument is one last piece; a
// file's lines, joined a window at a time, and a stream's reads are many.
//
// Most of each piece goes through the scanner's fastest path. Only where an
// escape may still be open at a piece's end (a prefix with nothing after it
// but bytes an escape can hold) does the escape reader take it byte by byte
// into the next piece; and with the text read as UTF-8, the first bytes of a
// sequence cut short by a piece's end wait for the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "encoder/LineJoin.h"
#include "encoder/OutputSink.h"
#include "encoder/EscapeReader.h"
#include "encoder/Scanner.h"
#include "encoder/OutputStages.h"

struct PieceEncoder {
  OutputSink* out = nullptr;   // where the output goes
  OutputSink* sink = nullptr;  // where the scan writes its raw bytes: `out`, or the stages'
  bool acceptEscapes = true;
  Charset charset = Charset::kLatin1;
  ScanPath path = ScanPath::kPortable;
  EscapeReader escape;  // an escape that the last piece left open
  // With kUtf8: the first bytes of a well-formed sequence that the piece's
  // end cut short, decided by the next piece's first bytes.
  unsigned char held[4] = {};
  uint8_t heldCount = 0;
  OutputStagesPtr stages;  // with surrogate pairs joined or hex output
};

// Starts a text that will be encoded into `out`, every output byte as a hex
// pair when `hexOutput` is set, escapes passed unchanged without
// `acceptEscapes`, surrogate pairs joined with `joinSurrogates`, the bytes
// from 0x80 read by `charset`; with a `form`, the text's characters escaped
// in it instead (EscapeForms.h). The scan takes the best path that this
// processor has, or `path` (for the tests). False, with nothing written,
// when memory for the output stages runs out (the only state not held in the
// encoder itself: after this, encoding takes no memory).
bool StartPieces(PieceEncoder& encoder, OutputSink& out, bool hexOutput, bool acceptEscapes, bool joinSurrogates,
                 Charset charset = Charset::kLatin1, EscapeForm form = EscapeForm::kNone);
bool StartPiecesBy(PieceEncoder& encoder, ScanPath path, OutputSink& out, bool hexOutput, bool acceptEscapes,
                   bool joinSurrogates, Charset charset = Charset::kLatin1, EscapeForm form = EscapeForm::kNone);

// Encodes the next piece of the text; more follows.
void EncodeNextPiece(PieceEncoder& encoder, std::string_view piece);

// Encodes the last piece of the text (possibly empty): the text ends with it,
// and everything is written to `out`.
void EncodeLastPiece(PieceEncoder& encoder, std::string_view piece = {});

// Writes to `out` every byte decided so far that the output stages still
// hold (with pairs joined, the last bytes stay while they may begin a pair).
void PassOnDecided(PieceEncoder& encoder);

// Where in `piece`, from `from` on, the scan may stop without cutting an
// escape that the rest of the text could still complete: `piece.size()`, or
// the position of the first byte of a prefix after which the piece holds only
// bytes that an escape may hold. `from` must be a position where the scan
// stands between escapes.
size_t SafeEnd(std::string_view piece, size_t from);

// Encodes the text that a file's bytes load as (cut at the first NUL, lines
// joined by CR LF) into `sink`, joining the lines `window` bytes at a time
// (LinePieces, each window read through `reads` where they are given) and
// encoding each piece as it comes, with surrogate pairs joined when
// `joinSurrogates` is set, or escaped in `form`. False, with nothing
// written, when memory for the buffers of the walk runs out.
bool EncodeFileText(std::string_view fileBytes, bool hexOutput, bool acceptEscapes, bool joinSurrogates,
                    OutputSink& sink, size_t window = kLineWindow, const MappedReads* reads = nullptr,
                    Charset charset = Charset::kLatin1, EscapeForm form = EscapeForm::kNone);
