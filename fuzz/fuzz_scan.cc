// The encoder and each of its paths alone (the portable one, and where this
// build and processor have them the SSE2, AVX2 and NEON vector paths),
// against the step-by-step reference scan, raw and hex, with surrogate pairs
// each on their own and joined.
// Input: one configuration byte that sizes the two output buffers (so that
// drains fall at every position of the output), then the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "tests/oracle/Oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t config = data[0];
  const std::string_view text = fuzz::AsText(data + 1, size - 1);
  const size_t rawBuffer = fuzz::kMinSinkSize + config;
  const size_t hexBuffer = fuzz::kMinSinkSize + static_cast<uint8_t>(config * 37 + 11);

  const std::string raw = oracle::EncodeInput(text, false, true);
  const std::string hex = oracle::EncodeInput(text, true, true);
  fuzz::Expect("raw output differs from the reference scan", text, raw,
               fuzz::EncodeThroughSink(text, false, true, rawBuffer));
  fuzz::Expect("hex output differs from the reference scan", text, hex,
               fuzz::EncodeThroughSink(text, true, true, hexBuffer));
  // Each path alone, with the buffer sizes swapped.
  for (const fuzz::NamedPath& path : fuzz::kScanPaths) {
    if (!ScanPathAvailable(path.path)) continue;
    fuzz::ExpectOfPath(path, "raw output differs from the reference scan", text, raw,
                       fuzz::EncodeThroughSink(text, false, true, hexBuffer, path.encode));
    fuzz::ExpectOfPath(path, "hex output differs from the reference scan", text, hex,
                       fuzz::EncodeThroughSink(text, true, true, rawBuffer, path.encode));
  }

  // Surrogate pairs joined, by the encoder and by each path alone.
  const std::string rawJoined = oracle::EncodeInput(text, false, true, true);
  const std::string hexJoined = oracle::EncodeInput(text, true, true, true);
  auto joining = [](std::string_view t, bool h, bool a, OutputSink& s) { EncodeTextJoiningSurrogates(t, h, a, s); };
  fuzz::Expect("raw output with pairs joined differs from the reference scan", text, rawJoined,
               fuzz::EncodeThroughSink(text, false, true, rawBuffer, joining));
  fuzz::Expect("hex output with pairs joined differs from the reference scan", text, hexJoined,
               fuzz::EncodeThroughSink(text, true, true, hexBuffer, joining));
  for (const fuzz::NamedPath& path : fuzz::kScanPaths) {
    if (!ScanPathAvailable(path.path)) continue;
    fuzz::ExpectOfPath(path, "raw output with pairs joined differs from the reference scan", text, rawJoined,
                       fuzz::EncodeThroughSink(text, false, true, hexBuffer, path.encodeJoining));
    fuzz::ExpectOfPath(path, "hex output with pairs joined differs from the reference scan", text, hexJoined,
                       fuzz::EncodeThroughSink(text, true, true, rawBuffer, path.encodeJoining));
  }
  return 0;
}
