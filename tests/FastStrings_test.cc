#include "SrcLib/FastStrings/FastStrings.h"

#include <gtest/gtest.h>

#include "tests/FakePlatform.h"

namespace {

TEST(FastStrings, FindChar) {
  EXPECT_EQ(FindChar("abcabc", 'c', 4), 6);
  EXPECT_EQ(FindChar("abc", 'c', 3), 3);
  EXPECT_EQ(FindChar("abc", 'a', 2), 0);
  EXPECT_EQ(FindChar("abc", 'a', 4), 0);
  EXPECT_EQ(FindChar("", 'a', 1), 0);
  EXPECT_EQ(FindChar("aBc", 'b', 1), 0);
  EXPECT_EQ(FindChar(std::string_view("a\0b", 3), '\0', 1), 2);
}

TEST(FastStrings, FindCharBelowOneIsAnAssertionFailure) {
  for (std::string_view text : {"", "abc"}) {
    fake::Platform() = fake::State();
    try {
      FindChar(text, 'a', 0);
      FAIL() << "no failure";
    } catch (const fake::Exit& exit) {
      EXPECT_EQ(exit.code, 1);
    }
    EXPECT_EQ(fake::Platform().err, "Assertion failed\r\nAssertion failure.\r\n\r\n");
  }
}

TEST(FastStrings, FindCharNoCase) {
  fake::Platform() = fake::State();
  BuildUpperCaseTable();
  EXPECT_EQ(FindCharNoCase("xYz", 'y', 1), 2);
  EXPECT_EQ(FindCharNoCase("xyz", 'Y', 1), 2);
  EXPECT_EQ(FindCharNoCase("abc", 'A', 0), 1);
  EXPECT_EQ(FindCharNoCase("abc", 'A', -7), 1);
  EXPECT_EQ(FindCharNoCase("abc", 'a', 4), 0);
  EXPECT_EQ(FindCharNoCase("", 'a', 0), 0);
  EXPECT_EQ(FindCharNoCase("a}b", '}', 1), 2);
}

TEST(FastStrings, FindCharFrom) {
  fake::Platform() = fake::State();
  BuildUpperCaseTable();
  EXPECT_EQ(FindCharFrom('}', "{41}{42}", true, 3), 4);
  EXPECT_EQ(FindCharFrom('B', "abc", true, 1), 2);
  EXPECT_EQ(FindCharFrom('B', "abc", false, 1), 0);
}

}  // namespace
