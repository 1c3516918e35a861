// A whole text through the encoder in one call, for tests, fuzz targets and
// benchmarks: by the best path, by the portable path alone, and with
// surrogate pairs joined; and the hex pairs of bytes as a string.
#pragma once

#include <string>
#include <string_view>

#include "encoder/OutputSink.h"
#include "encoder/OutputStages.h"
#include "encoder/Scanner.h"
#include "encoder/Utf8.h"

// An encoder of a whole text: EncodeText, or one path of it.
using EncodeFunction = void (*)(std::string_view text, bool hexOutput, bool acceptEscapes, OutputSink& sink);

// Encodes `text` by `path` into `sink`, through the output stages when it
// joins pairs or writes hex.
inline void EncodeTextStaged(ScanPath path, std::string_view text, bool hexOutput, bool joinSurrogates,
                             bool acceptEscapes, OutputSink& sink, Charset charset = Charset::kLatin1) {
  if (!hexOutput && !joinSurrogates) {
    EncodeTextBy(path, text, acceptEscapes, sink, charset);
    return;
  }
  const OutputStagesPtr stages = StartOutputStages(sink, path, joinSurrogates, hexOutput);
  EncodeTextBy(path, text, acceptEscapes, StagesSink(*stages), charset);
  PassOnStaged(*stages, true);
}

// Each path of the encoder alone.
template <ScanPath kPath>
void EncodeBy(std::string_view text, bool hexOutput, bool acceptEscapes, OutputSink& sink) {
  EncodeTextStaged(kPath, text, hexOutput, false, acceptEscapes, sink);
}
template <ScanPath kPath>
void EncodeJoiningBy(std::string_view text, bool hexOutput, bool acceptEscapes, OutputSink& sink) {
  EncodeTextStaged(kPath, text, hexOutput, true, acceptEscapes, sink);
}

inline void EncodeText(std::string_view text, bool hexOutput, bool acceptEscapes, OutputSink& sink) {
  EncodeTextStaged(BestScanPath(), text, hexOutput, false, acceptEscapes, sink);
}

inline void EncodeTextScalar(std::string_view text, bool hexOutput, bool acceptEscapes, OutputSink& sink) {
  EncodeBy<ScanPath::kPortable>(text, hexOutput, acceptEscapes, sink);
}

inline void EncodeTextJoiningSurrogates(std::string_view text, bool hexOutput, bool acceptEscapes, OutputSink& sink) {
  EncodeTextStaged(BestScanPath(), text, hexOutput, true, acceptEscapes, sink);
}

// Each byte of `bytes` as two upper-case hex digits and a blank, by the
// product's table.
inline std::string HexBytes(std::string_view bytes) {
  std::string result(bytes.size() * 3 + 1, '\0');
  char* end = WriteHexBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), result.data());
  result.resize(static_cast<size_t>(end - result.data()));
  return result;
}
