// The value of a decimal reference against the reference decimal rule, and the
// whole escape "&#" text ";" through the encoder, where the reference writes N
// as a hex body and reads it back with the hex rule.
// Input: the text between "&#" and ";".
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "tests/oracle/Oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::AsText(data, size);

  fuzz::ExpectValue("DecimalReferenceValue", text, oracle::DecimalRule(text), DecimalReferenceValue(text));

  if (text.find(';') == std::string_view::npos) {
    const std::string escape = "&#" + std::string(text) + ";";
    fuzz::Expect("decimal reference through the encoder", escape, oracle::EncodeInput(escape, false, true),
                 fuzz::EncodeThroughSink(escape, false, true, fuzz::kMinSinkSize));
    fuzz::Expect("decimal reference through the encoder, hex mode", escape, oracle::EncodeInput(escape, true, true),
                 fuzz::EncodeThroughSink(escape, true, true, fuzz::kMinSinkSize));
  }
  return 0;
}
