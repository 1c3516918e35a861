#include "encoder/PieceEncoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "encoder/LineJoin.h"
#include "encoder/OrdinaryBytes.h"
#include "encoder/ScanSteps.h"

namespace {

// The bytes that an accepted escape may hold anywhere after its first byte
// and before its last: the prefix's second byte (u x + #), the byte that
// chooses the form ({ [ x X), and what a body may hold (hex digits, and the
// blanks, signs and radix marks of a decimal reference). None of them can
// begin a prefix.
constexpr std::array<bool, 256> MakeInnerBytes() {
  std::array<bool, 256> inner{};
  for (int c = '0'; c <= '9'; ++c) inner[c] = true;
  for (int c = 'a'; c <= 'f'; ++c) inner[c] = true;
  for (int c = 'A'; c <= 'F'; ++c) inner[c] = true;
  for (unsigned char c : std::string_view("ux+#{[X -$")) inner[c] = true;
  return inner;
}
constexpr std::array<bool, 256> kInnerBytes = MakeInnerBytes();

// Writes the held bytes: a whole sequence as it stands, or the bytes of one
// that turned out ill-formed (a lead byte and continuation bytes, none of
// them part of any sequence) as ISO-8859-1 characters.
void WriteHeld(PieceEncoder& encoder, bool wellFormed) {
  OutputSink& sink = *encoder.sink;
  scan_steps::ReserveStep(sink);
  if (wellFormed) {
    std::memcpy(sink.pos, encoder.held, encoder.heldCount);
    sink.pos += encoder.heldCount;
  } else {
    sink.pos = WriteOrdinaryBytes(encoder.held, encoder.heldCount, sink.pos);
  }
  encoder.heldCount = 0;
}

// Feeds the sequence held from the last piece with this one's first bytes;
// returns where the scan goes on (the byte after a finished sequence, the
// byte that broke one, or the piece's size while it is still unfinished).
size_t FinishHeld(PieceEncoder& encoder, std::string_view piece) {
  if (encoder.heldCount == 0) return 0;
  const Utf8Lead lead = kUtf8Leads[encoder.held[0]];
  const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
  size_t at = 0;
  while (encoder.heldCount < lead.length) {
    if (at == piece.size()) return at;
    const unsigned char c = bytes[at];
    const bool fits = encoder.heldCount == 1 ? c >= lead.low && c <= lead.high : IsContinuationByte(c);
    if (!fits) {
      WriteHeld(encoder, false);
      return at;
    }
    encoder.held[encoder.heldCount++] = c;
    ++at;
  }
  WriteHeld(encoder, true);
  return at;
}

// Where the scan of piece[from, size) stops when the piece may end inside a
// well-formed sequence: before its first bytes, which wait for the next
// piece to finish them. Text read as ISO-8859-1 never waits.
size_t UnfinishedStart(const PieceEncoder& encoder, std::string_view piece, size_t from) {
  const size_t size = piece.size();
  if (encoder.charset != Charset::kUtf8) return size;
  const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
  // A sequence the next piece can finish has its lead byte among the last
  // three, followed only by continuation bytes that fit it so far.
  size_t continuations = 0;
  while (continuations < 3 && size - continuations > from && IsContinuationByte(bytes[size - 1 - continuations])) {
    ++continuations;
  }
  if (continuations == 3 || size - continuations == from) return size;
  const size_t start = size - continuations - 1;
  const Utf8Lead lead = kUtf8Leads[bytes[start]];
  if (lead.length <= continuations + 1) return size;  // finished, or no lead byte at all
  if (continuations > 0 && (bytes[start + 1] < lead.low || bytes[start + 1] > lead.high)) return size;
  return start;
}

}  // namespace

size_t SafeEnd(std::string_view piece, size_t from) {
  // An escape that the next pieces could still complete began at a prefix's
  // first byte, and every byte of the piece after that is one an escape may
  // hold inside it. So the piece is safe to its end unless the last byte
  // that no escape holds inside is such a first byte; then it is safe up to
  // that byte, which no escape holds but as its first. Most text meets such a
  // byte within a few bytes of its end.
  const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
  size_t at = piece.size();
  while (at > from && kInnerBytes[bytes[at - 1]]) --at;
  if (at > from && MayStartPrefix(bytes[at - 1])) return at - 1;
  return piece.size();
}

bool StartPiecesBy(PieceEncoder& encoder, ScanPath path, OutputSink& out, bool hexOutput, bool acceptEscapes,
                   bool joinSurrogates, Charset charset, EscapeForm form) {
  const bool escaping = form != EscapeForm::kNone;
  encoder.out = &out;
  encoder.acceptEscapes = acceptEscapes;
  encoder.charset = charset;
  encoder.heldCount = 0;
  encoder.path = path;
  encoder.escape = EscapeReader{};
  encoder.escape.asText = escaping;
  encoder.stages.reset();
  encoder.sink = &out;
  if (joinSurrogates || hexOutput || escaping) {
    encoder.stages = StartOutputStages(out, path, joinSurrogates, hexOutput, form);
    if (!encoder.stages) return false;
    encoder.sink = &StagesSink(*encoder.stages);
  }
  return true;
}

bool StartPieces(PieceEncoder& encoder, OutputSink& out, bool hexOutput, bool acceptEscapes, bool joinSurrogates,
                 Charset charset, EscapeForm form) {
  return StartPiecesBy(encoder, BestScanPath(), out, hexOutput, acceptEscapes, joinSurrogates, charset, form);
}

void EncodeNextPiece(PieceEncoder& encoder, std::string_view piece) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
  const size_t size = piece.size();
  EscapeReader& escape = encoder.escape;
  size_t at = FinishHeld(encoder, piece);
  while (at < size) {
    if (EscapeOpen(escape)) {
      at = FeedEscape(escape, bytes, at, size);
      if (!EscapeOpen(escape)) WriteDecidedEscape(escape, *encoder.sink);
      continue;
    }
    // The scan takes the piece up to an escape that the next pieces could
    // still complete, which the reader then takes byte by byte (all its
    // bytes are ASCII); it stops before a sequence that the piece's end may
    // have cut short.
    const size_t safe = encoder.acceptEscapes ? SafeEnd(piece, at) : size;
    if (safe == at) {
      OpenEscape(escape, bytes[at++]);
      continue;
    }
    const size_t end = safe == size ? UnfinishedStart(encoder, piece, at) : safe;
    if (end == at) {
      while (at < size) encoder.held[encoder.heldCount++] = bytes[at++];
      return;
    }
    ScanStretch(encoder.path, {piece.data() + at, end - at, encoder.charset}, escape, encoder.acceptEscapes,
                *encoder.sink);
    at = end;
  }
}

void EncodeLastPiece(PieceEncoder& encoder, std::string_view piece) {
  EncodeNextPiece(encoder, piece);
  if (encoder.heldCount > 0) {
    WriteHeld(encoder, false);  // the end of the text cut the sequence short
  } else {
    FinishScan(encoder.escape, *encoder.sink);
  }
  if (encoder.stages) PassOnStaged(*encoder.stages, true);
}

void PassOnDecided(PieceEncoder& encoder) {
  if (encoder.stages) PassOnStaged(*encoder.stages, false);
}

bool EncodeFileText(std::string_view fileBytes, bool hexOutput, bool acceptEscapes, bool joinSurrogates,
                    OutputSink& sink, size_t window, const MappedReads* reads, Charset charset, EscapeForm form) {
  PieceEncoder encoder;
  LinePieces pieces(fileBytes, window, reads);
  if (!pieces.Ready() || !StartPieces(encoder, sink, hexOutput, acceptEscapes, joinSurrogates, charset, form)) {
    return false;
  }
  LinePiece piece;
  while (pieces.Next(&piece)) {
    EncodeNextPiece(encoder, piece.text);
    if (piece.lineEndAfter) EncodeNextPiece(encoder, "\r\n");
  }
  EncodeLastPiece(encoder);
  return true;
}
