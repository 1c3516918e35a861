// A whole text through the encoder in one call, for tests, fuzz targets and
// benchmarks: by the best path, by the portable path alone, and with
// surrogate pairs joined.
#pragma once

#include <string_view>

#include "encoder/OutputSink.h"
#include "encoder/Scanner.h"
#include "encoder/SurrogatePairs.h"

// An encoder of a whole text: EncodeText, or one path of it.
using EncodeFunction = void (*)(std::string_view text, bool hexOutput, bool acceptEscapes, OutputSink& sink);

inline void EncodeText(std::string_view text, bool hexOutput, bool acceptEscapes, OutputSink& sink) {
  EncodeTextBy(BestScanPath(), text, hexOutput, acceptEscapes, sink);
}

inline void EncodeTextScalar(std::string_view text, bool hexOutput, bool acceptEscapes, OutputSink& sink) {
  EncodeTextBy(ScanPath::kPortable, text, hexOutput, acceptEscapes, sink);
}

// Encodes `text` by `encode` with the pairs joined, into `sink`.
inline void EncodeTextJoiningSurrogates(std::string_view text, bool hexOutput, bool acceptEscapes, OutputSink& sink,
                                        EncodeFunction encode = &EncodeText) {
  const PairJoinerPtr joiner = StartPairJoiner(sink, hexOutput);
  encode(text, false, acceptEscapes, PairJoinerSink(*joiner));
  PassOnJoined(*joiner, true);
}
