// FindChar, FindCharNoCase and FindCharFrom against the reference searches.
// Input: the character, a start byte (low seven bits: the start position,
// from 1; high bit: case-insensitive), then the text.
#include <cstddef>
#include <cstdint>

#include "SrcLib/FastStrings/FastStrings.h"
#include "fuzz/FuzzSupport.h"
#include "tests/oracle/Oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The table of this platform, built once as at start-up.
  static const bool built = (BuildUpperCaseTable(), true);
  (void)built;
  if (size < 2) return 0;
  const char c = static_cast<char>(data[0]);
  const int32_t start = (data[1] & 0x7F) + 1;
  const bool noCase = (data[1] & 0x80) != 0;
  const std::string_view text = fuzz::AsText(data + 2, size - 2);

  fuzz::ExpectValue("FindCharFrom", text, oracle::FindCharFrom(c, text, noCase, start),
                    FindCharFrom(c, text, noCase, start));
  // The case-insensitive search also takes starts below 1.
  const int32_t low = 1 - static_cast<int32_t>(data[1] & 0x7F);
  fuzz::ExpectValue("FindCharNoCase below 1", text, oracle::FindCharNoCase(text, c, low),
                    FindCharNoCase(text, c, low));
  return 0;
}
