// Text read as UTF-8 (well-formed sequences as they stand, other bytes from
// 0x80 as ISO-8859-1) against the reference scan: whole and in pieces that
// the fuzzer chooses, so that sequences and escapes are split anywhere, on
// every path of the scan this processor has, raw and hex, surrogate pairs
// each on their own and joined, through sinks of many sizes.
// Input: a configuration byte (bit 0 hex, bit 1 join, the rest the sink's
// size), a count n, n piece lengths (used in turn, 0 for an empty piece),
// then the text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "encoder/PieceEncoder.h"
#include "fuzz/FuzzSupport.h"
#include "tests/oracle/Oracle.h"

namespace {

// With no lengths, the text is one last piece.
std::string Encode(std::string_view text, std::string_view lengths, ScanPath path, bool hex, bool join,
                   size_t bufferSize) {
  std::string collected;
  const std::unique_ptr<char[]> buffer(new char[bufferSize]);
  OutputSink out = fuzz::SinkCollectingInto(collected, buffer.get(), bufferSize);
  PieceEncoder encoder;
  StartPiecesBy(encoder, path, out, hex, true, join, Charset::kUtf8);
  size_t at = 0;
  bool lastWasEmpty = false;
  for (size_t turn = 0; !lengths.empty() && at < text.size(); ++turn) {
    size_t length = static_cast<unsigned char>(lengths[turn % lengths.size()]);
    if (length == 0 && lastWasEmpty) length = 1;  // empty pieces, but never only those
    lastWasEmpty = length == 0;
    EncodeNextPiece(encoder, text.substr(at, length));
    at += std::min(length, text.size() - at);
    if (turn % 3 == 0) PassOnDecided(encoder);
  }
  EncodeLastPiece(encoder, text.substr(at));
  out.drain(out);
  return collected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::PiecedInput input;
  if (!fuzz::ReadPiecedInput(data, size, &input)) return 0;
  const uint8_t config = input.config;
  const std::string_view lengths = input.lengths, text = input.text;
  const bool hex = config & 1, join = config & 2;
  const size_t bufferSize = fuzz::kMinSinkSize + 8 * (config >> 2);

  const std::string expected = oracle::EncodeInput(text, hex, true, join, true);
  for (const fuzz::NamedPath& path : fuzz::kScanPaths) {
    if (!ScanPathAvailable(path.path)) continue;
    fuzz::ExpectOfPath(path, "the text read as UTF-8 differs from the reference scan", text, expected,
                       Encode(text, {}, path.path, hex, join, bufferSize));
    if (!lengths.empty()) {
      fuzz::ExpectOfPath(path, "the text read as UTF-8 in pieces differs from the reference scan of the whole", text,
                         expected, Encode(text, lengths, path.path, hex, join, bufferSize));
    }
  }
  return 0;
}
