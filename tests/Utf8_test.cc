#include "encoder/Utf8.h"

#include <gtest/gtest.h>

#include "tests/TestBytes.h"

namespace {

TEST(Utf8, EveryFormAtItsLimits) {
  const struct {
    int32_t codePoint;
    const char* bytes;
  } cases[] = {
      {0x01, "01"},
      {0x7F, "7F"},
      {0x80, "C2 80"},
      {0xE9, "C3 A9"},
      {0xFF, "C3 BF"},
      {0x7FF, "DF BF"},
      {0x800, "E0 A0 80"},
      {0xD800, "ED A0 80"},
      {0xFFFF, "EF BF BF"},
      {0x10000, "F0 90 80 80"},
      {0x10FFFF, "F4 8F BF BF"},
      {0x110000, "F4 90 80 80"},
      {0x1FFFFF, "F7 BF BF BF"},
      {0x200000, "F8 88 80 80 80"},
      {0x3FFFFFF, "FB BF BF BF BF"},
      {0x4000000, "FC 84 80 80 80 80"},
      {0x7FFFFFFF, "FD BF BF BF BF BF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToHex(EncodeCodePoint(c.codePoint, false)), c.bytes) << std::hex << c.codePoint;
    EXPECT_EQ(EncodeCodePoint(c.codePoint, true), std::string(c.bytes) + " ") << std::hex << c.codePoint;
  }
}

TEST(Utf8, HexBytes) {
  EXPECT_EQ(HexBytes(""), "");
  EXPECT_EQ(HexBytes("\n"), "0A ");
  EXPECT_EQ(HexBytes(std::string("\x00\xff\xab", 3)), "00 FF AB ");
}

}  // namespace
