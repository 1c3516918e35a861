#include "encoder/LineJoin.h"
#include "tests/JoinedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "tests/ScanPaths.h"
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

TEST(LineJoin, JoinedLinesMatchAFreshCopyOnLongMixedText) {
  // Runs of every length between line ends of every kind, so that the join
  // meets each case at many offsets.
  std::string raw;
  const char* ends[] = {"\n", "\r", "\r\n", "\n\r", "\r\r\n", ""};
  for (int i = 0; i < 3000; ++i) raw += std::string(i % 37, 'a' + i % 26) + ends[i % 6];
  const std::string expected = JoinedByLines(raw);
  EXPECT_EQ(JoinLines(raw), expected);
}

TEST(LineJoin, RandomLineEndsAtEveryOffset) {
  // Short texts dense with line ends, so that every way a CR LF can fall on
  // the edges of the join's blocks occurs, by every way the join can go.
  TestRandom next(99);
  for (int round = 0; round < 20000; ++round) {
    // Every fourth text with line ends far apart (runs longer than the
    // forward join copies in one go); the others dense with them, over
    // several rounds of 64 positions.
    const bool sparse = round % 4 == 0;
    std::string raw(next() % (sparse ? 600 : 300), 'a');
    for (char& c : raw) c = sparse ? (next() % 50 == 0 ? "\r\n"[next() % 2] : 'a') : "a\r\n\r\n"[next() % 5];
    ASSERT_EQ(ToHex(JoinLines(raw)), ToHex(JoinedByLines(raw))) << ToHex(raw);
    for (ScanPath path : AvailableScanPaths()) {
      std::string forward(2 * raw.size() + 18, '\0');
      forward.resize(
          static_cast<size_t>(JoinLinesForward(raw.data(), raw.size(), forward.data(), path) - forward.data()));
      ASSERT_EQ(ToHex(forward), ToHex(JoinedByLines(raw))) << static_cast<int>(path) << ": " << ToHex(raw);
    }
    // The first line end that is not a CR directly followed by an LF, or a
    // NUL put in at a random place: in the text, or in its joined lines
    // (CR LF on every edge of the rounds, and no lone one before the byte put
    // in).
    std::string withNul = round % 2 ? std::string(raw) : JoinedByLines(raw);
    if (!withNul.empty() && round % 3 == 0) withNul[next() % withNul.size()] = "\0\r\n"[next() % 3];
    size_t lone = 0;
    while (lone < withNul.size() && withNul[lone] != '\0' &&
           !(withNul[lone] == '\n' && (lone == 0 || withNul[lone - 1] != '\r')) &&
           !(withNul[lone] == '\r' && (lone + 1 == withNul.size() || withNul[lone + 1] != '\n'))) {
      ++lone;
    }
    for (ScanPath path : AvailableScanPaths()) {
      ASSERT_EQ(FirstLoneLineEndOrNul(withNul.data(), withNul.size(), path), lone)
          << static_cast<int>(path) << ": " << ToHex(withNul);
    }
  }
}

// Reads for LinePieces as a mapped file's are made, that note what they are
// asked: memcpy, counting the bytes, and every range said to be read in place.
size_t BytesCopied = 0;
std::vector<std::string_view> ReadInPlace;
void CopyCounted(const char* from, size_t count, char* into) {
  std::memcpy(into, from, count);
  BytesCopied += count;
}
void NoteReadInPlace(const char* from, size_t count) { ReadInPlace.emplace_back(from, count); }
constexpr MappedReads kNotedReads{CopyCounted, NoteReadInPlace};

TEST(LineJoin, PiecesMakeTheJoinedTextWhateverTheWindow) {
  // Windows from one byte on, so that lines longer than the window (viewed
  // where they lie), a CR LF split by the window's edge, a NUL anywhere and a
  // last line with and without its line end all occur.
  TestRandom next(11);
  for (int round = 0; round < 3000; ++round) {
    std::string raw(next() % 200, 'a');
    const int kinds = 3 + round % 4;  // some texts without NUL, some with
    for (char& c : raw) c = "ab\r\n\0\n\r"[next() % (kinds == 6 ? 7 : kinds)];
    const std::string expected = JoinLines(raw);
    for (size_t window : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{16}, size_t{64}, size_t{1000}}) {
      ASSERT_EQ(ToHex(JoinPieces(LinePieces(raw, window))), ToHex(expected)) << ToHex(raw) << " window " << window;
      ASSERT_EQ(ToHex(JoinPieces(LinePieces(raw, window, &kNotedReads))), ToHex(expected))
          << ToHex(raw) << " window " << window << ", windows copied";
    }
  }
}

TEST(LineJoin, PiecesViewWholeCrLfLinesWhereTheyLie) {
  // Stretches whose lines all end in CR LF, and lines longer than the window,
  // are views of the file's bytes: nothing is copied.
  const std::string raw = "ab\r\ncd\r\n" + std::string(100, 'x') + "\nlast";
  LinePieces pieces(raw, 16);
  LinePiece piece;
  std::vector<std::pair<std::string_view, bool>> seen;
  while (pieces.Next(&piece)) seen.emplace_back(piece.text, piece.lineEndAfter);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].first.data(), raw.data());
  EXPECT_EQ(seen[0].first, "ab\r\ncd\r\n");
  EXPECT_FALSE(seen[0].second);
  EXPECT_EQ(seen[1].first.data(), raw.data() + 8);
  EXPECT_EQ(seen[1].first.size(), 100u);
  EXPECT_TRUE(seen[1].second);
  EXPECT_EQ(seen[2].first, "last");
  EXPECT_TRUE(seen[2].second);
}

TEST(LineJoin, PiecesGivenReadsViewTheCopyExceptLongLines) {
  // Each window is read through the copier, and its stretch viewed there;
  // only a line longer than the window is still viewed where it lies, and
  // the reads are told once that the text is read in place from it on.
  const std::string raw = "ab\r\ncd\r\n" + std::string(100, 'x') + "\n" + std::string(50, 'y') + "\nlast";
  auto inRaw = [&raw](std::string_view text) {
    return text.data() >= raw.data() && text.data() < raw.data() + raw.size();
  };
  BytesCopied = 0;
  ReadInPlace.clear();
  LinePieces pieces(raw, 16, &kNotedReads);
  LinePiece piece;
  ASSERT_TRUE(pieces.Next(&piece));
  EXPECT_EQ(piece.text, "ab\r\ncd\r\n");
  EXPECT_FALSE(inRaw(piece.text));
  ASSERT_TRUE(pieces.Next(&piece));
  EXPECT_EQ(piece.text, std::string(100, 'x'));
  EXPECT_TRUE(inRaw(piece.text));
  EXPECT_TRUE(piece.lineEndAfter);
  ASSERT_TRUE(pieces.Next(&piece));
  EXPECT_EQ(piece.text, std::string(50, 'y'));
  ASSERT_TRUE(pieces.Next(&piece));
  EXPECT_EQ(piece.text, "last");
  EXPECT_FALSE(inRaw(piece.text));
  EXPECT_FALSE(pieces.Next(&piece));
  EXPECT_GT(BytesCopied, 0u);
  ASSERT_EQ(ReadInPlace.size(), 1u);
  EXPECT_EQ(ReadInPlace[0].data(), raw.data() + 8);
  EXPECT_EQ(ReadInPlace[0].size(), raw.size() - 8);
}

}  // namespace
