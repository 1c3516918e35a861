/*
 * Checks the product's UTF-8 and hex writers against fixed expectations. Utf8Bytes writes a code
 * point's bytes into a caller's buffer and returns their count, including the five- and six-byte
 * forms above U+10FFFF. HexBytes and each scan path's hex writer must give two upper-case digits
 * and a blank per byte, matching ToHex and snprintf.
 */
#include "encoder/Utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "encoder/Scanner.h"
#include "tests/TestBytes.h"
#include "tests/WholeText.h"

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
    // Six bytes hold the longest form the cases reach, from 0x4000000 upward.
    char bytes[6];
    const std::string utf8(bytes, Utf8Bytes(c.codePoint, bytes));
    EXPECT_EQ(ToHex(utf8), c.bytes) << std::hex << c.codePoint;
    // HexBytes puts a blank after every pair, so it differs from ToHex by one trailing blank.
    EXPECT_EQ(HexBytes(utf8), std::string(c.bytes) + " ") << std::hex << c.codePoint;
  }
}

TEST(Utf8, HexBytes) {
  EXPECT_EQ(HexBytes(""), "");
  EXPECT_EQ(HexBytes("\n"), "0A ");
  EXPECT_EQ(HexBytes(std::string("\x00\xff\xab", 3)), "00 FF AB ");
}

// Each path's hex writer on every byte value, at lengths on both sides of
// its rounds of 16 and 32 bytes: the pairs, its end, and nothing stored
// past its one byte of slack.
TEST(Utf8, EveryPathsHexWriterWritesEachBytesPair) {
  std::string bytes(300, '\0');
  // Because 7 is odd, the first 256 positions take each byte value once, e.g. 0 gives 3 and 1
  // gives 10.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);  // every value
  for (const ScanPath path : {ScanPath::kPortable, ScanPath::kSse2, ScanPath::kAvx2, ScanPath::kAvx512,
                              ScanPath::kNeon, ScanPath::kWasmSimd}) {
    if (!ScanPathAvailable(path)) continue;
    const HexWriter writeHex = HexWriterFor(path);
    // Counts sit on and beside each multiple of 16 and 32, plus zero.
    for (const size_t count : {0, 1, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 255, 300}) {
      std::string expected;
      for (size_t i = 0; i < count; ++i) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X ", static_cast<unsigned char>(bytes[i]));
        expected += pair;
      }
      // Three bytes per pair, one byte of slack, then 64 guard bytes.
      std::string out(3 * count + 1 + 64, '#');
      const char* end = writeHex(reinterpret_cast<const unsigned char*>(bytes.data()), count, out.data());
      EXPECT_EQ(static_cast<size_t>(end - out.data()), 3 * count) << static_cast<int>(path) << ": " << count;
      EXPECT_EQ(out.substr(0, 3 * count), expected) << static_cast<int>(path) << ": " << count;
      // The slack byte at 3 * count may be written; every guard byte after it must still be '#'.
      EXPECT_EQ(out.substr(3 * count + 1), std::string(64, '#')) << static_cast<int>(path) << ": " << count;
    }
  }
}

}  // namespace
