#include "app/LineJoin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "tests/TestBytes.h"

namespace {

TEST(LineJoin, JoinsEveryLineWithCrLf) {
  const struct {
    std::string_view raw;
    std::string_view joined;
  } cases[] = {
      {"", ""},
      {"\r\n", "\r\n"},
      {"abc", "abc\r\n"},
      {"a\nb", "a\r\nb\r\n"},
      {"a\rb", "a\r\nb\r\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\n\rb", "a\r\n\r\nb\r\n"},
      {"a\r\r\nb", "a\r\n\r\nb\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"\r", "\r\n"},
      {"\n", "\r\n"},
      {"a\n", "a\r\n"},
      {"x", "x\r\n"},
      {"\r\n\r\n\n", "\r\n\r\n\r\n"},
      {"a\r\nb", "a\r\nb\r\n"},
      {"a\r\nb\nc\r\n", "a\r\nb\r\nc\r\n"},
      {"\t trailing  \x1A\n", "\t trailing  \x1A\r\n"},
      {"\xEF\xBB\xBF" "A", "\xEF\xBB\xBF" "A\r\n"},
      {std::string_view("A\0B", 3), "A\r\n"},
      {std::string_view("\0abc", 4), ""},
      {std::string_view("\xFF\xFE\x41\x00", 4), "\xFF\xFE\x41\r\n"},
      {std::string_view("a\r\0\nb", 5), "a\r\n"},
      // A CR LF that falls on the edge of the eight-byte rounds of the fill.
      {"\n\r\r\r\r\r\r\r\r\r\n\r\r\r\r\r\r\r", "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToHex(JoinLines(c.raw)), ToHex(c.joined)) << ToHex(c.raw);
}

// The joined text built the plain way: line by line.
std::string JoinedByLines(std::string_view raw) {
  std::string expected;
  std::string line;
  for (size_t i = 0; i < raw.size();) {
    if (raw[i] == '\r' || raw[i] == '\n') {
      expected += line + "\r\n";
      line.clear();
      if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      ++i;
    } else {
      line += raw[i++];
    }
  }
  if (!line.empty()) expected += line + "\r\n";
  return expected;
}

TEST(LineJoin, InPlaceMatchesAFreshCopyOnLongMixedText) {
  // Runs of every length between line ends of every kind, so that the
  // backward fill meets each case at many offsets.
  std::string raw;
  const char* ends[] = {"\n", "\r", "\r\n", "\n\r", "\r\r\n", ""};
  for (int i = 0; i < 3000; ++i) raw += std::string(i % 37, 'a' + i % 26) + ends[i % 6];
  const std::string expected = JoinedByLines(raw);
  EXPECT_EQ(JoinedLength(raw), expected.size());
  EXPECT_EQ(JoinLines(raw), expected);
}

TEST(LineJoin, RandomLineEndsAtEveryOffset) {
  // Short texts dense with line ends, so that every way a CR LF can fall on
  // the edges of the fill's blocks occurs.
  uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string raw(next() % 90, 'a');
    for (char& c : raw) c = "a\r\n\r\n"[next() % 5];
    ASSERT_EQ(ToHex(JoinLines(raw)), ToHex(JoinedByLines(raw))) << ToHex(raw);
  }
}

TEST(LineJoin, MeasureOfPiecesMatchesTheWholeText) {
  // Long enough for the wide count's groups of blocks, a NUL before, in and
  // after them, and pieces cut anywhere, between a CR and its LF too.
  uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  const size_t nulAt[] = {std::string::npos, 0, 5, 100, 8159, 8160, 8191, 8192, 16321, 19999};
  for (size_t nul : nulAt) {
    for (int round = 0; round < 40; ++round) {
      std::string raw(20000, 'a');
      for (char& c : raw) c = "ab\r\n\r\n"[next() % (round % 2 ? 6 : 3)];
      if (nul != std::string::npos) raw[nul] = '\0';
      if (round % 4 == 0 && nul != 0) raw[nul == std::string::npos ? 19999 : nul - 1] = '\r';
      size_t cuts[] = {next() % raw.size(), next() % raw.size(), round == 0 ? 0 : raw.size()};
      std::sort(std::begin(cuts), std::end(cuts));
      TextMeasure measure;
      size_t from = 0;
      for (size_t cut : cuts) {
        measure.Add(std::string_view(raw).substr(from, cut - from));
        from = cut;
      }
      measure.Add(std::string_view(raw).substr(from));
      const std::string_view text = std::string_view(raw).substr(0, LengthBeforeNul(raw));
      ASSERT_EQ(measure.Length(), text.size()) << nul << " " << round;
      ASSERT_EQ(measure.JoinedLength(), JoinedByLines(text).size()) << nul << " " << round;
      ASSERT_EQ(JoinedLength(text), JoinedByLines(text).size()) << nul << " " << round;
    }
  }
}

}  // namespace
