// The encoder and each of its paths alone (the portable one, and where this
// build and processor have them the SSE2, AVX2 and NEON vector paths),
// against the step-by-step reference scan, raw and hex, with surrogate pairs
// each on their own and joined.
// Input: one configuration byte that sizes the two output buffers (so that
// drains fall at many positions of the output), then the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "tests/oracle/Oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t config = data[0];
  const std::string_view text = fuzz::AsText(data + 1, size - 1);
  // From the smallest buffer up to a few windows' worth: the escapes are read
  // a window at a time only where the buffer holds what a window writes.
  const size_t rawBuffer = fuzz::kMinSinkSize + 4 * config;
  const size_t hexBuffer = fuzz::kMinSinkSize + 4 * static_cast<uint8_t>(config * 37 + 11);

  // Surrogate pairs each on their own, then joined: by the encoder as the
  // program calls it, and by each path alone with the buffer sizes swapped.
  struct Mode {
    bool join;
    fuzz::Encoder whole;
    fuzz::Encoder fuzz::NamedPath::*path;
    const char* rawWhat;
    const char* hexWhat;
  };
  const Mode modes[] = {
      {false, EncodeText, &fuzz::NamedPath::encode, "raw output differs from the reference scan",
       "hex output differs from the reference scan"},
      {true, [](std::string_view t, bool h, bool a, OutputSink& s) { EncodeTextJoiningSurrogates(t, h, a, s); },
       &fuzz::NamedPath::encodeJoining, "raw output with pairs joined differs from the reference scan",
       "hex output with pairs joined differs from the reference scan"},
  };
  for (const Mode& mode : modes) {
    const std::string raw = oracle::EncodeInput(text, false, true, mode.join);
    const std::string hex = oracle::EncodeInput(text, true, true, mode.join);
    fuzz::Expect(mode.rawWhat, text, raw, fuzz::EncodeThroughSink(text, false, true, rawBuffer, mode.whole));
    fuzz::Expect(mode.hexWhat, text, hex, fuzz::EncodeThroughSink(text, true, true, hexBuffer, mode.whole));
    for (const fuzz::NamedPath& path : fuzz::kScanPaths) {
      if (!ScanPathAvailable(path.path)) continue;
      fuzz::ExpectOfPath(path, mode.rawWhat, text, raw,
                         fuzz::EncodeThroughSink(text, false, true, hexBuffer, path.*mode.path));
      fuzz::ExpectOfPath(path, mode.hexWhat, text, hex,
                         fuzz::EncodeThroughSink(text, true, true, rawBuffer, path.*mode.path));
    }
  }
  return 0;
}
