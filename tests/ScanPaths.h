// Running the encoder in tests: every path that this build and this
// processor have, and a sink that collects what it writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "encoder/OutputSink.h"
#include "encoder/Scanner.h"
#include "tests/WholeText.h"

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

struct NamedEncoder {
  const char* name;
  decltype(&EncodeText) encode;
};

// Every path that this build on this processor has, the portable one first.
inline std::vector<ScanPath> AvailableScanPaths() {
  std::vector<ScanPath> paths;
  for (ScanPath path : {ScanPath::kPortable, ScanPath::kSse2, ScanPath::kAvx2, ScanPath::kAvx512, ScanPath::kNeon,
                        ScanPath::kWasmSimd}) {
    if (ScanPathAvailable(path)) paths.push_back(path);
  }
  return paths;
}

// EncodeText, then every path that this build on this processor has.
inline std::vector<NamedEncoder> AvailableEncoders() {
  std::vector<NamedEncoder> encoders = {{"EncodeText", &EncodeText}, {"portable", &EncodeBy<ScanPath::kPortable>}};
  if (ScanPathAvailable(ScanPath::kSse2)) encoders.push_back({"SSE2", &EncodeBy<ScanPath::kSse2>});
  if (ScanPathAvailable(ScanPath::kAvx2)) encoders.push_back({"AVX2", &EncodeBy<ScanPath::kAvx2>});
  if (ScanPathAvailable(ScanPath::kAvx512)) encoders.push_back({"AVX-512", &EncodeBy<ScanPath::kAvx512>});
  if (ScanPathAvailable(ScanPath::kNeon)) encoders.push_back({"NEON", &EncodeBy<ScanPath::kNeon>});
  return encoders;
}
