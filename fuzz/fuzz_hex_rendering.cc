// Hex mode is the hex rendering of raw mode, whatever the buffer sizes, with
// escapes accepted or not. Needs no reference scan, so it runs fast on long
// texts.
// Input: two configuration bytes (the two buffer sizes; the low bit of the
// second clears acceptEscapes), then the text.
#include <cstddef>
#include <cstdint>

#include "encoder/Utf8.h"
#include "fuzz/FuzzSupport.h"
#include "tests/oracle/Oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool acceptEscapes = (data[1] & 1) == 0;
  const std::string_view text = fuzz::AsText(data + 2, size - 2);

  const std::string raw = fuzz::EncodeThroughSink(text, false, acceptEscapes, fuzz::kMinSinkSize + data[0]);
  const std::string hex = fuzz::EncodeThroughSink(text, true, acceptEscapes, fuzz::kMinSinkSize + data[1]);
  const std::string rendered = oracle::HexBytes(raw);
  fuzz::Expect("hex mode is not the hex rendering of raw mode", text, rendered, hex);
  fuzz::Expect("HexBytes differs from the reference rendering", raw, rendered, HexBytes(raw));
  return 0;
}
