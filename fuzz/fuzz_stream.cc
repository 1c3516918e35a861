// A text fed to the encoder in pieces that the fuzzer chooses, as a stream's
// reads arrive, against the reference scan of the same bytes as one text:
// raw and hex, surrogate pairs each on their own and joined, on every path
// of the scan this processor has, through sinks of many sizes.
// Input: a configuration byte (bit 0 hex, bit 1 join, bit 2 the text ends
// with its last piece rather than after it, the rest the sink's size), a
// count n, n piece lengths (used in turn, 0 for an empty piece), then the
// text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "encoder/PieceEncoder.h"
#include "fuzz/FuzzSupport.h"
#include "tests/oracle/Oracle.h"

namespace {

std::string EncodeInPieces(std::string_view text, std::string_view lengths, ScanPath path, bool hex, bool join,
                           bool endWithLastPiece, size_t bufferSize) {
  std::string collected;
  const std::unique_ptr<char[]> buffer(new char[bufferSize]);
  OutputSink out = fuzz::SinkCollectingInto(collected, buffer.get(), bufferSize);
  PieceEncoder encoder;
  StartPiecesBy(encoder, path, out, hex, true, join);
  size_t at = 0, turn = 0;
  bool lastWasEmpty = false;
  for (;;) {
    size_t length = lengths.empty() ? 1 : static_cast<unsigned char>(lengths[turn % lengths.size()]);
    ++turn;
    if (length == 0 && lastWasEmpty) length = 1;  // empty pieces, but never only those
    const std::string_view piece = text.substr(at, length);
    at += piece.size();
    lastWasEmpty = piece.empty();
    if (at == text.size()) {
      if (endWithLastPiece) {
        EncodeLastPiece(encoder, piece);
      } else {
        EncodeNextPiece(encoder, piece);
        EncodeLastPiece(encoder);
      }
      break;
    }
    EncodeNextPiece(encoder, piece);
    // Now and then, what is decided goes out, as after a stream's read.
    if (turn % 3 == 0) PassOnDecided(encoder);
  }
  out.drain(out);
  return collected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::PiecedInput input;
  if (!fuzz::ReadPiecedInput(data, size, &input)) return 0;
  const uint8_t config = input.config;
  const std::string_view lengths = input.lengths, text = input.text;
  const bool hex = config & 1, join = config & 2, endWithLastPiece = config & 4;
  const size_t bufferSize = fuzz::kMinSinkSize + 8 * (config >> 3);

  const std::string expected = oracle::EncodeInput(text, hex, true, join);
  for (const fuzz::NamedPath& path : fuzz::kScanPaths) {
    if (!ScanPathAvailable(path.path)) continue;
    fuzz::ExpectOfPath(path, "the text in pieces differs from the reference scan of the whole", text, expected,
                       EncodeInPieces(text, lengths, path.path, hex, join, endWithLastPiece, bufferSize));
  }
  return 0;
}
