#include "SrcLib/uLib/uLib.h"

#include <gtest/gtest.h>

#include "SrcLib/uLib/Processor.h"
#include "tests/FakePlatform.h"

namespace {

TEST(uLib, HexToInt) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"1F", 31},          {"1f", 31},          {"001F", 31},        {"0", 0},
      {"7FFFFFFF", INT32_MAX}, {"80000000", INT32_MIN}, {"FFFFFFFF", -1},
      {"00000000FFFFFFFF", -1}, {"0000000000000041", 0x41}, {"aBcD", 0xABCD},
      {"100000000", -1},   {"", -1},            {" 1F", -1},         {"1F ", -1},
      {"-1", -1},          {"$1F", -1},         {"0x1F", -1},        {"G", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(HexToInt(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(HexToInt(std::string_view("1\0", 2)), -1);
}

TEST(uLib, ReadHexDigitsTellsFailureFromAllOnes) {
  uint32_t value = 0;
  EXPECT_TRUE(ReadHexDigits("0FFFFFFFF", &value));
  EXPECT_EQ(value, 0xFFFFFFFFu);
  EXPECT_FALSE(ReadHexDigits("100000000", &value));
  EXPECT_FALSE(ReadHexDigits("", &value));
}

TEST(uLib, Dequote) {
  const struct {
    std::string_view text;
    std::string_view result;
  } cases[] = {
      {"\"abc\"", "abc"},
      {" \t\r\n\"abc\"\r\n ", "abc"},
      {"'abc'", "abc"},
      {"\"abc'", "\"abc'"},
      {"\"", "\""},
      {"\"\"", ""},
      {"\"\"a\"\"", "\"a\""},
      {"\" a \"", " a "},
      {"  \x01\x1F ", ""},
      {std::string_view("\0abc\0", 5), "abc"},
      {"a b", "a b"},
      {"'a", "'a"},
      {"\xA0x\xA0", "\xA0x\xA0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Dequote(c.text), c.result) << '[' << c.text << ']';
}

TEST(uLib, ReplaceCharAndToBackslashes) {
  const std::string slashes = "a/b//c/";
  EXPECT_EQ(ToBackslashes(slashes), "a\\b\\\\c\\");
  EXPECT_EQ(slashes, "a/b//c/");
  EXPECT_EQ(ReplaceChar('b', 'b', "abc"), "abc");
  EXPECT_EQ(ReplaceChar('a', 'z', ""), "");
  EXPECT_EQ(ReplaceChar('a', 'z', "banana"), "bznznz");
}

TEST(uLib, FileSizeOf) {
  auto& platform = fake::Platform();
  platform = fake::State();
  platform.files["empty"] = {};
  platform.files["big"].statSize = 5368709120;
  platform.files["three"].statSize = 3000000000;
  platform.files["dir\\file"].content = "abc";
  EXPECT_EQ(FileSizeOf("missing"), -1);
  EXPECT_EQ(FileSizeOf("empty"), 0);
  EXPECT_EQ(FileSizeOf("big"), 5368709120);
  EXPECT_EQ(FileSizeOf("three"), 3000000000);
  // Slashes become backslashes where the system's names use them.
  EXPECT_EQ(FileSizeOf("dir/file"), -1);
  platform.backslashes = true;
  EXPECT_EQ(FileSizeOf("dir/file"), 3);
  EXPECT_EQ(FileSizeOf("dir\\file"), 3);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
TEST(uLib, ProcessorFeaturesAgreeWithTheCompilersProbe) {
  // The compiler's probe asks more questions; on the machine running the
  // tests (or the emulator) both must come to the same answers.
  __builtin_cpu_init();
  EXPECT_EQ(ProcessorHasSsse3(), __builtin_cpu_supports("ssse3") != 0);
  EXPECT_EQ(ProcessorHasAvx2(), __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
                                    __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2"));
}
#endif

}  // namespace
