// A text encoded piece by piece gives exactly the bytes of the whole text
// encoded at once: at every piece size down to one byte, so that every escape
// is cut somewhere, on every path of the scan, raw and hex, with surrogate
// pairs each on their own and joined.
#include "encoder/PieceEncoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/PieceRuns.h"
#include "tests/ScanPaths.h"
#include "tests/TestBytes.h"
#include "tests/oracle/Oracle.h"

namespace {

// Texts made of the pieces escapes are made of, so that random cuts fall
// inside every form, its blanks, signs, radix marks, zeros and digits.
std::string EscapeSoup(TestRandom& random, size_t tokens) {
  static const char* const kTokens[] = {
      "\\u", "\\x", "U+", "&#", "&#x", "&#X", "{", "}", "[", "]", ";", "0", "00", "1", "41", "263A", "D83D",
      "DE00", "d83d", "de00", "FFFFFFFF", "7FFFFFFF", "12345678", "9", " ", "  ", "+", "-", "$", "x", "0x",
      "2147483647", "2147483648", "214748365", "\n", "\r\n", "\r", "", "\xE9",
      "\xED", "a", "G", "\\", "U", "&", "#", "u", "\\u{", "\\u[", "&#x1F600;", "&#128512;", "\\u263A", "U+0041"};
  std::string text;
  for (size_t i = 0; i < tokens; ++i) {
    const size_t pick = random() % std::size(kTokens);
    // The empty token stands for a NUL byte.
    if (kTokens[pick][0] == '\0') {
      text += '\0';
    } else {
      text += kTokens[pick];
    }
  }
  return text;
}

TEST(PieceEncoder, EveryPieceSizeGivesTheWholeTextsBytes) {
  TestRandom random(2026);
  std::vector<std::string> texts = {
      R"(TEST\u263A-\u{41}\x{42}U+{43}&#x44;&#69;)",
      R"(\u12345 \u0041BC \u12 ab\u4 &#0; &#-$FFFFFFFF; &#  +0x41; &# 65; \uZZ\u{41})",
      R"(\ud83d\ude00 \uD83D\u{0000DE00} &#55357;&#56832; \ud83d \ude00)",
      "a\nb\r\nc\rd\0e\xE9\xFF \\u00e9\n",
  };
  for (int i = 0; i < 60; ++i) texts.push_back(EscapeSoup(random, 8 + random() % 80));
  for (const std::string& text : texts) {
    for (bool hex : {false, true}) {
      for (bool join : {false, true}) {
        const std::string expected = oracle::EncodeInput(text, hex, true, join);
        for (ScanPath path : AvailableScanPaths()) {
          for (size_t pieceSize : {1, 2, 3, 4, 5, 7, 11, 64, 1000}) {
            const PieceOptions options{hex, join, path};
            ASSERT_EQ(ToHex(EncodeInPieces(text, pieceSize, options)), ToHex(expected))
                << "input " << ToHex(text) << ", pieces of " << pieceSize << ", hex " << hex << ", join " << join
                << ", path " << static_cast<int>(path);
            ASSERT_EQ(ToHex(EncodeEndingWithPiece(text, pieceSize, options)), ToHex(expected))
                << "input " << ToHex(text) << ", last piece of up to " << pieceSize;
          }
        }
      }
    }
  }
}

// Escapes longer than any piece: what they have read is kept as a state, and
// given back whole when they are rejected.
TEST(PieceEncoder, EscapesOfAnyLengthAcrossPieces) {
  const std::string zeros(100000, '0'), blanks(100000, ' ');
  struct Case {
    std::string input;
    std::string expected;
    bool join = false;
  };
  const std::vector<Case> cases = {
      {"\\u{" + zeros + "41}", "A"},
      {"&#" + blanks + "65;", "A"},
      {"&#" + std::string(1000, ' ') + "+" + std::string(1000, '0') + "65;", "A"},
      {"&#x" + zeros + "1F600;", "\xF0\x9F\x98\x80"},
      {"&#" + blanks + "-$FFFFFFFF;", "\x01"},
      {"&#" + blanks + "0x" + zeros + "41;", "A"},
      // Never closed, or rejected at the last byte: every byte comes back.
      {"\\u{" + zeros, "\\u{" + zeros},
      {"\\u{" + zeros + "G}", "\\u{" + zeros + "G}"},
      {"&#" + blanks + "6 5;", "&#" + blanks + "6 5;"},
      {"&#" + blanks, "&#" + blanks},
      {"\\u{" + zeros + "123456789}", "\\u{" + zeros + "123456789}"},  // nine significant digits
      {"&#" + zeros + "2147483648;", "&#" + zeros + "2147483648;"},
      {"\\u{" + zeros + "\\u{41}", "\\u{" + zeros + "A"},  // a body that reaches the next escape
      {"\\uD83D\\u{" + std::string(5000, '0') + "DE00}", "\xF0\x9F\x98\x80", true},
  };
  for (const Case& c : cases) {
    // The cases' bytes are the reference scan's for the whole text.
    ASSERT_TRUE(oracle::EncodeInput(c.input, false, true, c.join) == c.expected) << c.input.substr(0, 40);
    for (size_t pieceSize : {1, 3, 4096, 65536}) {
      const std::string got = EncodeInPieces(c.input, pieceSize, {false, c.join});
      ASSERT_EQ(got.size(), c.expected.size()) << c.input.substr(0, 40) << ", pieces of " << pieceSize;
      ASSERT_TRUE(got == c.expected) << c.input.substr(0, 40) << ", pieces of " << pieceSize;
    }
  }
}

// The smallest cases that show each part of the state, cut at every place.
TEST(PieceEncoder, ShortTextsCutAtEveryPlace) {
  struct Case {
    const char* input;
    const char* expected;  // as hex pairs
  };
  const Case cases[] = {
      {"&#0", "26 23 30"},                   // at the end it stays
      {"&#-$FFFFFFFF;", "01"},
      {R"(\uZZ\u{41})", "5C 75 5A 5A 41"},
      {R"(ab\u4)", "61 62 5C 75 34"},
      {R"(ab\u41)", "61 62 41"},
      {R"(ab\u041)", "61 62 41"},
      {R"(\u0000x)", "5C 75 30 30 30 30 78"},
      {R"(U+U+0041)", "55 2B 41"},
      {R"(\\u41)", "5C 41"},
      {R"(&&#65;)", "26 41"},
      {"&#0x;", "26 23 30 78 3B"},
      {"&#00x41;", "26 23 30 30 78 34 31 3B"},
      {"&#X41;", "41"},
      {"&# +65;", "41"},
      {"&#+ 65;", "26 23 2B 20 36 35 3B"},
      {"&#;", "26 23 3B"},
      {R"(\u{})", "5C 75 7B 7D"},
      {R"(\x[5D0])", "D7 90"},
      {"\\u00\xE9", "5C 75 30 30 C3 A9"},
  };
  for (const Case& c : cases) {
    const std::string input = c.input;
    for (size_t cut = 0; cut <= input.size(); ++cut) {
      Collector out(256);
      PieceEncoder encoder;
      StartPieces(encoder, out.sink, false, true, false);
      EncodeNextPiece(encoder, std::string_view(input).substr(0, cut));
      EncodeNextPiece(encoder, std::string_view(input).substr(cut));
      EncodeLastPiece(encoder);
      EXPECT_EQ(ToHex(out.Take()), c.expected) << input << " cut at " << cut;
    }
  }
}

TEST(PieceEncoder, ALineAndItsLineEndAsPiecesGiveTheLinedText) {
  // A file's line is one piece and its CR LF the next: a plain-form escape
  // cut short by the line's end is not accepted (the line end spoils it),
  // and every other escape is decided as in the whole text, whatever the path.
  const std::string_view ends[] = {"\\u41", "\\u414", "\\u4142", "\\x7", "\\x7A", "\\x7AB", "U+4", "U+41",
                                   "U+414", "U+", "\\u", "\\", "&#65", "&#x41", "\\u{41", "\\u{41}", "&#65;",
                                   "\\u00E9\\u41", "\\U+41", "a\\u41", "&#  ", "\\u{000"};
  TestRandom next(3);
  for (ScanPath path : AvailableScanPaths()) {
    for (std::string_view end : ends) {
      for (size_t lead = 0; lead < 70; lead += 1 + lead / 8) {
        std::string line;
        for (size_t i = 0; i < lead; ++i) line += "ab\\u00E9 \xE9&#66;"[next() % 13];
        line += end;
        for (bool hex : {false, true}) {
          Collector out(4096);
          PieceEncoder encoder;
          StartPiecesBy(encoder, path, out.sink, hex, true, false);
          EncodeNextPiece(encoder, line);
          EncodeNextPiece(encoder, "\r\n");
          EncodeLastPiece(encoder);
          ASSERT_EQ(ToHex(out.Take()), ToHex(oracle::EncodeInput(line + "\r\n", hex, true)))
              << static_cast<int>(path) << " " << ToHex(line) << " hex " << hex;
        }
      }
    }
  }
}

// A piece ends safely wherever no escape can still be open: most text is
// encoded to its last byte at once, and only an open prefix and what may
// follow it are kept for the next piece.
TEST(PieceEncoder, SafeEndKeepsOnlyWhatMayBeginAnEscape) {
  struct Case {
    const char* piece;
    size_t safeEnd;
  };
  const Case cases[] = {
      {"plain text\n", 11}, {"abc \\u00", 4},   {"abc U+00 12", 4}, {"abc &#", 4},  {"abc &# 1", 4},
      {"abc \\", 4},        {"abc U", 4},       {"abc \\u00e9;", 11}, {"abc \\uZ", 7}, {"0000", 4},
      {"\\u{00}", 6},       {"x\\u{0", 1},      {"\\u", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeEnd(c.piece, 0), c.safeEnd) << c.piece;
}

}  // namespace
