// HexToInt and ReadHexDigits against the reference hex rule, and the same text
// as the body of the hex escapes, through the encoder.
// Input: the text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "SrcLib/uLib/uLib.h"
#include "fuzz/FuzzSupport.h"
#include "tests/oracle/Oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::AsText(data, size);

  fuzz::ExpectValue("HexToInt", text, oracle::HexToInt(text), HexToInt(text));
  const std::optional<uint32_t> expected = oracle::HexValue(text);
  uint32_t value = 0;
  const bool valid = ReadHexDigits(text, &value);
  fuzz::ExpectValue("ReadHexDigits: valid", text, expected.has_value(), valid);
  if (valid && expected) fuzz::ExpectValue("ReadHexDigits: value", text, *expected, value);

  // The text as the body of each hex form (only where no closer ends it early).
  struct Form {
    const char* open;
    char close;
  };
  static constexpr Form kForms[] = {{"&#x", ';'}, {"\\u{", '}'}, {"U+[", ']'}};
  for (const Form& form : kForms) {
    if (text.find(form.close) != std::string_view::npos) continue;
    const std::string escape = form.open + std::string(text) + form.close;
    fuzz::Expect("hex escape through the encoder", escape, oracle::EncodeInput(escape, false, true),
                 fuzz::EncodeThroughSink(escape, false, true, fuzz::kMinSinkSize));
  }
  return 0;
}
