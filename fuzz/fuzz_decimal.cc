// A decimal reference, the escape "&#" text ";", through the encoder against
// the reference, which writes its value N by the reference decimal rule as a
// hex body and reads it back with the hex rule.
// Input: the text between "&#" and ";".
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "tests/oracle/Oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::AsText(data, size);

  if (text.find(';') == std::string_view::npos) {
    const std::string escape = "&#" + std::string(text) + ";";
    fuzz::Expect("decimal reference through the encoder", escape, oracle::EncodeInput(escape, false, true),
                 fuzz::EncodeThroughSink(escape, false, true, fuzz::kMinSinkSize));
    fuzz::Expect("decimal reference through the encoder, hex mode", escape, oracle::EncodeInput(escape, true, true),
                 fuzz::EncodeThroughSink(escape, true, true, fuzz::kMinSinkSize));
  }
  return 0;
}
