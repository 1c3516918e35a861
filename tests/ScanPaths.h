// Running the encoder in tests: every path that this build and this
// processor have, and a sink that collects what it writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "encoder/OutputSink.h"
#include "encoder/Scanner.h"

// Collects what the encoder writes, through a buffer of `bufferSize` bytes so
// that drains fall at many different places.
inline std::string Encode(std::string_view text, bool hex = false, size_t bufferSize = 4096,
                          decltype(&EncodeText) encode = &EncodeText) {
  struct Collector {
    std::string bytes;
  } collector;
  std::string buffer(bufferSize, '\0');
  OutputSink sink{buffer.data(), buffer.data(), buffer.data() + buffer.size(),
                  [](OutputSink& s) {
                    static_cast<Collector*>(s.context)->bytes.append(s.begin, s.pos);
                    s.pos = s.begin;
                  },
                  &collector};
  encode(text, hex, true, sink);
  collector.bytes.append(sink.begin, sink.pos);
  return collector.bytes;
}

// Each path of the encoder alone, as an encoder for Encode(); with
// kLineEndAfter, the text taken as a line whose line end follows elsewhere.
template <ScanPath kPath, bool kLineEndAfter = false>
void EncodeBy(std::string_view text, bool hexOutput, bool acceptEscapes, OutputSink& sink) {
  EncodeTextBy(kPath, text, hexOutput, acceptEscapes, sink, kLineEndAfter);
}
struct NamedEncoder {
  const char* name;
  decltype(&EncodeText) encode;
};

// Every path that this build on this processor has, after the encoder as the
// program calls it.
template <bool kLineEndAfter>
std::vector<NamedEncoder> AvailablePaths(NamedEncoder whole) {
  std::vector<NamedEncoder> encoders = {whole, {"portable", &EncodeBy<ScanPath::kPortable, kLineEndAfter>}};
  if (ScanPathAvailable(ScanPath::kSse2)) encoders.push_back({"SSE2", &EncodeBy<ScanPath::kSse2, kLineEndAfter>});
  if (ScanPathAvailable(ScanPath::kAvx2)) encoders.push_back({"AVX2", &EncodeBy<ScanPath::kAvx2, kLineEndAfter>});
  if (ScanPathAvailable(ScanPath::kAvx512)) {
    encoders.push_back({"AVX-512", &EncodeBy<ScanPath::kAvx512, kLineEndAfter>});
  }
  if (ScanPathAvailable(ScanPath::kNeon)) encoders.push_back({"NEON", &EncodeBy<ScanPath::kNeon, kLineEndAfter>});
  return encoders;
}

// EncodeText and every path, and the same as line encoders: the best path and
// each path alone, with a line end following the text elsewhere.
inline std::vector<NamedEncoder> AvailableEncoders() { return AvailablePaths<false>({"EncodeText", &EncodeText}); }
inline std::vector<NamedEncoder> AvailableLineEncoders() {
  return AvailablePaths<true>({"best path, as a line", [](std::string_view text, bool hex, bool accept,
                                                          OutputSink& sink) {
                                 EncodeTextBy(BestScanPath(), text, hex, accept, sink, true);
                               }});
}
