#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

TEST(CommandLine, SplitsByTheConsoleRules) {
  const struct {
    std::string_view line;
    Words words;
  } cases[] = {
      {"quillo", {}},
      {"quillo abc", {"abc"}},
      {"quillo  abc \t xyz  ", {"abc", "xyz"}},
      {"\"C:\\Program Files\\quillo.exe\" abc", {"abc"}},
      {"quillo \"a b\"", {"a b"}},
      {"quillo x\"a b\"y z", {"xa by", "z"}},
      {"quillo \"a\tb\"", {"a\tb"}},
      {"quillo \"a b", {"a b"}},                   // a stretch ends at the end of the line
      {"quillo \"\" abc", {"abc"}},                // an empty pair gives no argument
      {"quillo \"\"\"\" abc", {"abc"}},
      {"quillo \"\"abc", {"abc"}},
      {"quillo abc\"\"", {"abc"}},
      {"quillo \"\"\"abc\"", {"abc"}},
      {"quillo a \"", {"a"}},                      // a lone quote at the end: nothing
      {"quillo a \"\" \"", {"a"}},
      {"quillo a\\\"b c\"", {"a\\b c"}},           // no escape character
      {"quillo \\\\server\\x", {"\\\\server\\x"}},
      {"quillo 'a b'", {"'a", "b'"}},              // single quotes do not group
      {"quillo a\x01" "b\x1F" "c", {"a", "b", "c"}},  // every control byte separates
      {"quillo \"a\x01" "b\"", {"a\x01" "b"}},      // but not inside quotes
      {"quillo \xE9t\xE9 \xA0x", {"\xE9t\xE9", "\xA0x"}},
      {"quillo x=\"a b\" c", {"x=a b", "c"}},
      {std::string_view("quillo a\0b", 10), {"a"}},  // the line ends at a NUL
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << '[' << c.line << ']';
}

TEST(CommandLine, StepsOverTwoByteCharactersWhole) {
  // With 0x81 as a lead byte, "\x81\"" is one character, not a quote.
  auto lead = [](unsigned char c) { return c == 0x81; };
  EXPECT_EQ(SplitCommandLine("q \x81\" b", lead), (Words{"\x81\"", "b"}));
  EXPECT_EQ(SplitCommandLine("q \"\x81\" b\"", lead), (Words{"\x81\" b"}));
  EXPECT_EQ(SplitCommandLine("q \x81 b c", lead), (Words{"\x81 b", "c"}));
  EXPECT_EQ(SplitCommandLine("q \x81\" b"), (Words{"\x81 b"}));
}

}  // namespace
