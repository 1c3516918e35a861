// Running the piece encoder in tests: a text cut into pieces of a chosen
// size, by a chosen path, collected through a sink of a chosen size.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "encoder/PieceEncoder.h"

struct PieceOptions {
  bool hex = false;
  bool join = false;
  ScanPath path = BestScanPath();
  size_t bufferSize = 4096;
  Charset charset = Charset::kLatin1;
  EscapeForm form = EscapeForm::kNone;
};

// Collects the output through a sink of `bufferSize` bytes.
struct Collector {
  std::string buffer;
  std::string bytes;
  OutputSink sink;
  explicit Collector(size_t bufferSize) : buffer(bufferSize, '\0') {
    sink = {buffer.data(), buffer.data(), buffer.data() + buffer.size(),
            [](OutputSink& s) {
              static_cast<Collector*>(s.context)->bytes.append(s.begin, s.pos);
              s.pos = s.begin;
            },
            this};
  }
  std::string Take() {
    bytes.append(sink.begin, sink.pos);
    sink.pos = sink.begin;
    return bytes;
  }
};

// `text` cut into pieces of `pieceSize` bytes (the last one shorter), each
// fed as it comes, then the end of the text.
inline std::string EncodeInPieces(std::string_view text, size_t pieceSize, const PieceOptions& options = {}) {
  Collector out(options.bufferSize);
  PieceEncoder encoder;
  EXPECT_TRUE(
      StartPiecesBy(encoder, options.path, out.sink, options.hex, true, options.join, options.charset, options.form));
  for (size_t at = 0; at < text.size(); at += pieceSize) EncodeNextPiece(encoder, text.substr(at, pieceSize));
  EncodeLastPiece(encoder);
  return out.Take();
}

// The same with the last piece given as the last: the text ends with it.
inline std::string EncodeEndingWithPiece(std::string_view text, size_t pieceSize, const PieceOptions& options = {}) {
  Collector out(options.bufferSize);
  PieceEncoder encoder;
  EXPECT_TRUE(
      StartPiecesBy(encoder, options.path, out.sink, options.hex, true, options.join, options.charset, options.form));
  size_t at = 0;
  while (text.size() - at > pieceSize) {
    EncodeNextPiece(encoder, text.substr(at, pieceSize));
    at += pieceSize;
  }
  EncodeLastPiece(encoder, text.substr(at));
  return out.Take();
}
