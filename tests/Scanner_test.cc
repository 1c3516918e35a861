#include "encoder/Scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "encoder/Utf8.h"
#include "tests/ScanPaths.h"
#include "tests/TestBytes.h"

namespace {

struct Case {
  const char* input;
  std::string expected;  // as hex pairs; "=" for the input unchanged
};

const Case kCases[] = {
    {R"(TEST\u263A-\u{41}\x{42}U+{43}&#x44;&#69;)", "54 45 53 54 E2 98 BA 2D 41 42 43 44 45"},
    {R"(\u25A0)", "E2 96 A0"},
    {R"(U+0041)", "41"},
    {R"(\x{5D0})", "D7 90"},
    {R"(U+{12345})", "F0 92 8D 85"},
    {R"(\u[263A])", "E2 98 BA"},
    {R"(\x[5D0])", "D7 90"},
    {R"(&#x5408;)", "E5 90 88"},
    {R"(&#21512;)", "E5 90 88"},
    {R"(&#X41;)", "41"},
    {R"(\u12345)", "E1 88 B4 35"},
    {R"(\u0041BC)", "41 42 43"},
    {R"(\u12)", "12"},
    {R"(\u123)", "C4 A3"},
    {R"(\u1)", "="},
    {R"(ab\u4)", "="},
    {R"(&#1;)", "01"},
    {R"(\u{})", "="},
    {R"(\uZZZZ)", "="},
    {R"(\uZZ)", "="},
    {R"(&#0;)", "="},
    {R"(&#x;)", "="},
    {R"(&#;)", "="},
    {R"(\u{41)", "="},
    {R"(&#38)", "="},
    {R"(U+12 apples)", "="},
    {R"(\u\u0041)", "5C 75 41"},
    {R"(\u{\u0041})", "5C 75 7B 41 7D"},
    {R"(u+0041)", "="},
    {R"(\U0041)", "="},
    {R"(\X0041)", "="},
    {R"(\u{000000041})", "41"},
    {R"(U+{100000000})", "="},
    {R"(U+{80000000})", "="},
    {R"(U+{FFFFFFFF})", "="},
    {R"(U+{7FFFFFFF})", "FD BF BF BF BF BF"},
    {R"(U+{110000})", "F4 90 80 80"},
    {R"(U+{1FFFFF})", "F7 BF BF BF"},
    {R"(U+{200000})", "F8 88 80 80 80"},
    {R"(U+{3FFFFFF})", "FB BF BF BF BF"},
    {R"(U+{4000000})", "FC 84 80 80 80 80"},
    {R"(\uD800)", "ED A0 80"},
    {R"(\u{7F})", "7F"},
    {R"(\u{80})", "C2 80"},
    {R"(\u{7FF})", "DF BF"},
    {R"(\u{800})", "E0 A0 80"},
    {R"(\u{FFFF})", "EF BF BF"},
    {R"(\u{10000})", "F0 90 80 80"},
    {R"(\u{fffd})", "EF BF BD"},
    {R"(U+{ 41})", "="},
    {R"(\u{+41})", "="},
    {R"(&# 65;)", "41"},
    {R"(&#  +65;)", "41"},
    {R"(&#+65;)", "41"},
    {R"(&#0065;)", "41"},
    {R"(&#$41;)", "41"},
    {R"(&#x41;)", "41"},
    {R"(&#0x41;)", "41"},
    {R"(&#0X41;)", "41"},
    {R"(&#65 ;)", "="},
    {R"(&#+ 65;)", "="},
    {R"(&#+-65;)", "="},
    {R"(&#-65;)", "="},
    {R"(&#-$FFFFFFFF;)", "01"},  // the sign negates the 32 bits: -(-1)
    {R"(&#-x80000001;)", "FD BF BF BF BF BF"},
    {R"(&#$;)", "="},
    {R"(&#2147483647;)", "FD BF BF BF BF BF"},
    {R"(&#2147483648;)", "="},
    {R"(&#-2147483648;)", "="},
    {R"(&#99999999999;)", "="},
    {R"(&#x{41};)", "="},
    {R"(\u{41}})", "41 7D"},
    {R"(&#128512;)", "F0 9F 98 80"},
    {R"(\u0000)", "="},
    {R"(\u[41}])", "="},
    {R"(\u{41]})", "="},
    {R"(U+{41}&#66;\x[43])", "41 42 43"},
    {R"(&#65;&#66)", "41 26 23 36 36"},
    {"\\u{4\r\n1}", "="},
    {"\xE9", "C3 A9"},
    {"\x80", "C2 80"},
    {"\xFF", "C3 BF"},
    {"A\xE9\\u00E9", "41 C3 A9 C3 A9"},
    {"\\u{\xE9}", "5C 75 7B C3 A9 7D"},
    {"", ""},
};

TEST(Scanner, EncodesEveryCaseRawAndHex) {
  for (const NamedEncoder& encoder : AvailableEncoders()) {
    SCOPED_TRACE(encoder.name);
    const auto encode = encoder.encode;
    for (const Case& c : kCases) {
      const std::string expected = c.expected == "=" ? std::string(c.input) : FromHex(c.expected);
      // The same case after plain text, so the vector path meets it inside a
      // block as well as at the start of the text.
      const std::string padded = std::string(21, 'p') + c.input;
      const std::string paddedExpected = std::string(21, 'p') + expected;
      EXPECT_EQ(ToHex(Encode(c.input, false, 4096, encode)), ToHex(expected)) << "input: " << c.input;
      EXPECT_EQ(ToHex(Encode(padded, false, 4096, encode)), ToHex(paddedExpected)) << "input: " << c.input;
      // Hex mode renders exactly the raw bytes: pairs, each followed by a blank.
      EXPECT_EQ(Encode(c.input, true, 4096, encode), HexPairs(expected)) << "input: " << c.input;
    }
  }
}

TEST(Scanner, VectorAndScalarPathsGiveTheSameBytes) {
  const auto encoders = AvailableEncoders();
  // Random texts made of the pieces escapes are built from.
  const char* pieces[] = {"\\u", "\\x", "U+", "&#", "{", "}", "[", "]", ";", "x", "X", "0", "7",
                          "F", "a", "41", "263A", " ", "+", "-", "$", "\xE9", "\xFF", "U", "\\",
                          "&", "#", "\r\n", "zz", "10FFFF", "2147483647"};
  TestRandom next(12345);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const size_t count = next() % (round % 10 == 0 ? 400 : 60);
    for (size_t i = 0; i < count; ++i) text += pieces[next() % std::size(pieces)];
    for (bool hex : {false, true}) {
      const std::string scalar = Encode(text, hex, 4096, &EncodeTextScalar);
      for (const NamedEncoder& encoder : encoders) {
        EXPECT_EQ(Encode(text, hex, 4096, encoder.encode), scalar) << encoder.name << ": " << ToHex(text);
      }
    }
  }
}

// Escapes that the paths read in their own ways (the plain form several at a
// time, short forms with a closer a word at a time), alone and in runs, with
// or without text between them, at every offset of a 16- and a 32-byte block
// and ending at the very end of the text: every path against the bytes they
// stand for.
TEST(Scanner, RunsOfEscapesAcrossBlockEdges) {
  struct Piece {
    const char* text;
    const char* utf8;  // as hex pairs
  };
  const Piece kEscapes[] = {
      {R"(\u263A)", "E2 98 BA"},       {R"(U+0041)", "41"},       {R"(\x00E9)", "C3 A9"},
      {R"(&#21512;)", "E5 90 88"},     {R"(&#x5408;)", "E5 90 88"}, {R"(&#X1F600;)", "F0 9F 98 80"},
      {R"(U+{1F600})", "F0 9F 98 80"}, {R"(\x[5D0])", "D7 90"},
  };
  const Piece kBetween[] = {{"", ""}, {" ", "20"}, {"\r\n", "0D 0A"}, {"\xE9", "C3 A9"}, {"ab", "61 62"}};
  const auto encoders = AvailableEncoders();
  for (const Piece& escape : kEscapes) {
    for (const Piece& between : kBetween) {
      for (size_t count : {size_t{1}, size_t{3}, size_t{4}, size_t{5}, size_t{9}}) {
        for (size_t offset = 0; offset < 34; ++offset) {
          std::string text(offset, 'p');
          std::string expected(offset, 'p');
          for (size_t i = 0; i < count; ++i) {
            if (i > 0) {
              text += between.text;
              expected += FromHex(between.utf8);
            }
            text += escape.text;
            expected += FromHex(escape.utf8);
          }
          // The run followed by plain text (as long as a window reads past
          // its start), and the run ending the text.
          const std::string plain = "qrstuvwxyz0123456789qrstuvwxyz01";
          for (const std::string& tail : {plain + plain + plain + plain, std::string()}) {
            for (const NamedEncoder& encoder : encoders) {
              EXPECT_EQ(ToHex(Encode(text + tail, false, 4096, encoder.encode)), ToHex(expected + tail))
                  << encoder.name << ": " << text + tail;
              EXPECT_EQ(Encode(text + tail, true, 4096, encoder.encode), HexPairs(expected + tail))
                  << encoder.name << ": " << text + tail;
            }
          }
        }
      }
    }
  }
}

// A run of plain-form escapes read several at a time stops exactly at the
// first one that is not accepted, whichever of the run it is.
TEST(Scanner, RunOfPlainEscapesStopsAtTheFirstRejectedOne) {
  const char* kRejected[] = {R"(\u0000)", R"(\u12G4)", R"(\u{41})", R"(\U0041)", R"(U-0041)", "\\u00\xE9\x31"};
  for (const char* rejected : kRejected) {
    for (size_t position = 0; position < 6; ++position) {
      std::string text;
      for (size_t i = 0; i < 6; ++i) text += i == position ? rejected : R"(\u0041)";
      text += std::string(128, 'z');
      const std::string expected = Encode(text, false, 4096, &EncodeTextScalar);
      const std::string expectedHex = Encode(text, true, 4096, &EncodeTextScalar);
      EXPECT_EQ(expected.substr(0, position), std::string(position, 'A')) << text;
      for (const NamedEncoder& encoder : AvailableEncoders()) {
        EXPECT_EQ(ToHex(Encode(text, false, 4096, encoder.encode)), ToHex(expected)) << encoder.name << ": " << text;
        EXPECT_EQ(Encode(text, true, 4096, encoder.encode), expectedHex) << encoder.name << ": " << text;
      }
    }
  }
}

// Plain escapes at uneven distances are read a window at a time, as long as
// the window holds nothing else but ASCII text. One piece of something else
// (another form, a rejected or cut-off escape, a lone "&" or "\", a byte from
// 0x80), put at every position of such a text, must leave every path with
// the bytes of the portable one; the known bytes of the text without it check
// the portable path itself.
TEST(Scanner, PlainEscapesWithOneOtherPieceAtEveryPosition) {
  std::string text;
  const char* kEscapes[] = {R"(\u0041)", R"(\x00e9)", R"(U+263A)", R"(\uFFFF)", R"(\u07FF)", R"(\u0080)", R"(\u007F)"};
  const char* kBetween[] = {"", " ", "\r\n", "", "ab", "", "\\", "&"};
  for (size_t i = 0; i < 30; ++i) text += std::string(kEscapes[i % 7]) + kBetween[i % 8];
  text += "tail text, long enough to read past";
  std::string expected;
  const char* kUtf8[] = {"A", "\xC3\xA9", "\xE2\x98\xBA", "\xEF\xBF\xBF", "\xDF\xBF", "\xC2\x80", "\x7F"};
  for (size_t i = 0; i < 30; ++i) expected += std::string(kUtf8[i % 7]) + kBetween[i % 8];
  expected += "tail text, long enough to read past";
  ASSERT_EQ(ToHex(Encode(text, false, 4096, &EncodeTextScalar)), ToHex(expected));

  const char* kOthers[] = {R"(&#65;)", R"(\u{41})", R"(U+[263A])", R"(\u0000)", "\xE9", R"(\uZZZZ)",
                           R"(\u12)",  "&",        "\\",          "U",        "&#",   R"(\u)"};
  const auto encoders = AvailableEncoders();
  for (const char* other : kOthers) {
    for (size_t at = 0; at <= text.size(); ++at) {
      std::string withOther = text;
      withOther.insert(at, other);
      for (bool hex : {false, true}) {
        const std::string scalar = Encode(withOther, hex, 4096, &EncodeTextScalar);
        for (const NamedEncoder& encoder : encoders) {
          EXPECT_EQ(Encode(withOther, hex, 4096, encoder.encode), scalar) << encoder.name << ": " << ToHex(withOther);
        }
      }
    }
  }
}

// Escapes of every short form with gaps of many lengths between them (none, a
// blank, a line end, longer than a block, bytes from 0x80), taken many to a
// window. One other piece (an escape that must go to the general reader, or
// a long one) put at every position, after every offset of the text, must
// leave every path with the bytes of the portable one; the known bytes of the
// text without it check the portable path itself.
TEST(Scanner, EscapesOfManyFormsWithOneOtherPieceAtEveryPosition) {
  struct Piece {
    const char* text;
    const char* bytes;
  };
  const Piece kPieces[] = {
      {"&#21512;", "\xE5\x90\x88"}, {"", ""},       {"&#x5408;", "\xE5\x90\x88"},
      {" ", " "},                     {"U+{1F600}", "\xF0\x9F\x98\x80"},
      {"\r\n", "\r\n"},             {"\\x[5D0]", "\xD7\x90"},
      {"a gap longer than one block", "a gap longer than one block"},
      {"&#65;", "A"},                 {"\xE9", "\xC3\xA9"}, {"\\u263A", "\xE2\x98\xBA"},
      {"&#1114111;", "\xF4\x8F\xBF\xBF"}, {"&#X00000E9;", "\xC3\xA9"}, {"\\u{7f}", "\x7F"},
      {"\n", "\n"},                   {"&#x7FF;", "\xDF\xBF"}, {"x", "x"}, {"&#128;", "\xC2\x80"},
  };
  std::string text, expected;
  for (int round = 0; round < 3; ++round) {
    for (const Piece& piece : kPieces) {
      text += piece.text;
      expected += piece.bytes;
    }
  }
  ASSERT_EQ(ToHex(Encode(text, false, 4096, &EncodeTextScalar)), ToHex(expected));

  const char* kOthers[] = {"&#0;",         "&#65 ;",    "&#00000065;", "\\u{41]", "U+[41}",  "&#x;",
                           "&#12345678;",  "&#xFFFFFFF;", "&#2147483647;", "\\u{0}", "&# 65;", "&#x41",
                           "\\u00e9",     "&#-65;",    "\xFF&#65;",  "&",        "&#",
                           "U+{80000041}", "&#x80000041;"};
  const auto encoders = AvailableEncoders();
  for (const char* other : kOthers) {
    for (size_t at = 0; at <= text.size(); ++at) {
      const std::string withOther = std::string(at % 67, 'p') + text.substr(0, at) + other + text.substr(at);
      for (bool hex : {false, true}) {
        const std::string scalar = Encode(withOther, hex, 4096, &EncodeTextScalar);
        for (const NamedEncoder& encoder : encoders) {
          EXPECT_EQ(Encode(withOther, hex, 4096, encoder.encode), scalar) << encoder.name << ": " << ToHex(withOther);
        }
      }
    }
  }
}

// Short escapes that only the general reader accepts, put at every position
// of a run of escapes that windows take back to back: one of them near a
// window's end, followed by escapes that still fit in the window, must be
// decided before them, not passed over as text.
TEST(Scanner, EscapesForTheGeneralReaderNearTheEndOfAWindow) {
  std::string run;
  for (int i = 0; i < 40; ++i) run += i % 2 ? "&#66;" : "&#x43;";
  const auto encoders = AvailableEncoders();
  for (const char* other : {"\\x41", "U+41", "\\u41&#67;", "&#+65;"}) {
    for (size_t at = 0; at <= run.size(); ++at) {
      const std::string text = run.substr(0, at) + other + run.substr(at);
      for (bool hex : {false, true}) {
        const std::string scalar = Encode(text, hex, 4096, &EncodeTextScalar);
        for (const NamedEncoder& encoder : encoders) {
          EXPECT_EQ(Encode(text, hex, 4096, encoder.encode), scalar) << encoder.name << ": " << text;
        }
      }
    }
  }
}

// Code points on either side of each change of UTF-8 form, written in every
// form that a window takes, among escapes that keep the windows running and
// at every offset from a window's start: each path must give the portable
// path's bytes, which the first value checks.
TEST(Scanner, WindowEscapesAtEachChangeOfForm) {
  const uint32_t kValues[] = {0x7F,     0x80,     0x7FF,    0x800,    0xFFFF,    0x10000,
                              0x10FFFF, 0x110000, 0x1FFFFF, 0x200000, 0x3FFFFFF, 0x4000000};
  ASSERT_EQ(ToHex(Encode("&#x200000;", false, 4096, &EncodeTextScalar)), "F8 88 80 80 80");
  const auto encoders = AvailableEncoders();
  for (const uint32_t value : kValues) {
    char hex[16], decimal[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(value));
    std::snprintf(decimal, sizeof decimal, "%u", static_cast<unsigned>(value));
    for (const std::string& escape : {std::string("&#x") + hex + ";", std::string("&#") + decimal + ";",
                                      std::string("\\u{") + hex + "}", std::string("\\x[") + hex + "]"}) {
      std::string run;
      for (int i = 0; i < 8; ++i) run += "&#66;" + escape;
      for (size_t pad = 0; pad < 64; ++pad) {
        const std::string text = std::string(pad, 'p') + run;
        for (bool hexOutput : {false, true}) {
          const std::string scalar = Encode(text, hexOutput, 4096, &EncodeTextScalar);
          for (const NamedEncoder& encoder : encoders) {
            EXPECT_EQ(Encode(text, hexOutput, 4096, encoder.encode), scalar) << encoder.name << ": " << text;
          }
        }
      }
    }
  }
}

// Openers whose closer lies far ahead, so that each body would reach the next
// opener, among escapes that are taken (some only by the general reader), and
// one of each closer at the very end: each path must give the portable path's
// bytes, which the first case checks.
TEST(Scanner, OpenersWithTheirClosersFarAhead) {
  ASSERT_EQ(ToHex(Encode("&#1&#65;&#1;", false, 4096, &EncodeTextScalar)), "26 23 31 41 01");
  const auto encoders = AvailableEncoders();
  for (const char* opener : {"&#1", "&#x1", "&# 1", "&#$1", "\\u{1", "\\x[1", "U+{1", "U+[1"}) {
    std::string run;
    for (int i = 0; i < 40; ++i) {
      run += i % 7 == 3 ? "&# 65;" : i % 11 == 5 ? "&#00000066;" : i % 13 == 6 ? "\\u{43}" : opener;
    }
    for (size_t pad = 0; pad < 64; ++pad) {
      const std::string text = std::string(pad, 'p') + run + "};]";
      for (bool hex : {false, true}) {
        const std::string scalar = Encode(text, hex, 4096, &EncodeTextScalar);
        for (const NamedEncoder& encoder : encoders) {
          EXPECT_EQ(Encode(text, hex, 4096, encoder.encode), scalar) << encoder.name << ": " << text;
        }
      }
    }
  }
}

// Every pattern of bytes from 0x80 among eight, in each half of a block and
// at a few offsets: the shuffles that expand them are chosen by that pattern.
TEST(Scanner, BytesFrom0x80InEveryPatternOfABlock) {
  const auto encoders = AvailableEncoders();
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    for (size_t offset : {size_t{0}, size_t{5}, size_t{8}, size_t{13}}) {
      std::string text(offset, 'o');
      std::string expected(offset, 'o');
      for (unsigned i = 0; i < 24; ++i) {
        if (pattern >> (i % 8) & 1) {
          const unsigned char c = static_cast<unsigned char>(0x80 + (5 * i + pattern) % 128);
          text += static_cast<char>(c);
          expected += static_cast<char>(0xC0 | (c >> 6));
          expected += static_cast<char>(0x80 | (c & 0x3F));
        } else {
          text += static_cast<char>('a' + i % 26);
          expected += static_cast<char>('a' + i % 26);
        }
      }
      // Plain text after them, as long as a window reads past its start.
      const std::string plain(128, 'z');
      text += "\\u0041 and plain text to end on" + plain;
      expected += "A and plain text to end on" + plain;
      for (const NamedEncoder& encoder : encoders) {
        EXPECT_EQ(ToHex(Encode(text, false, 4096, encoder.encode)), ToHex(expected)) << encoder.name;
        EXPECT_EQ(Encode(text, true, 4096, encoder.encode), HexPairs(expected)) << encoder.name;
      }
    }
  }
}

// Every processor of the target has the baseline vector path (SSE2 on x86
// when the build may use it, NEON on 64-bit ARM), so a build of it must offer
// that path and no other target's: a build whose vector code fell out would
// run the portable path alone and pass every test above.
TEST(Scanner, TheTargetsBaselineVectorPathIsAvailable) {
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
  const ScanPath baseline = ScanPath::kSse2;
#elif defined(__aarch64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const ScanPath baseline = ScanPath::kNeon;
#else
  const ScanPath baseline = ScanPath::kPortable;
#endif
  EXPECT_TRUE(ScanPathAvailable(baseline));
  EXPECT_TRUE(ScanPathAvailable(ScanPath::kPortable));
  EXPECT_EQ(ScanPathAvailable(ScanPath::kSse2), baseline == ScanPath::kSse2);
  EXPECT_EQ(ScanPathAvailable(ScanPath::kNeon), baseline == ScanPath::kNeon);
  if (baseline != ScanPath::kSse2) {
    EXPECT_FALSE(ScanPathAvailable(ScanPath::kAvx2));
    EXPECT_FALSE(ScanPathAvailable(ScanPath::kAvx512));
  }
  // Each x86 tier has the ones below it.
  if (ScanPathAvailable(ScanPath::kAvx512)) {
    EXPECT_TRUE(ScanPathAvailable(ScanPath::kAvx2));
  }
}

TEST(Scanner, HexModeEndsInABlankAndNothingElse) {
  EXPECT_EQ(Encode("A\xE9", true), "41 C3 A9 ");
  const std::string firstRow = Encode(R"(TEST\u263A-\u{41}\x{42}U+{43}&#x44;&#69;)", true);
  EXPECT_EQ(firstRow.size(), 39u);
  EXPECT_EQ(firstRow.back(), ' ');
}

TEST(Scanner, OutputDoesNotDependOnWhereTheBufferDrains) {
  // Short pieces of every kind, runs of plain escapes long enough to be read
  // several at a time, and whole blocks of bytes from 0x80, whose hex form is
  // the largest a block writes.
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text += "ab\xE9\\u263A U+{1F600}&#x5408;&#21512;\\x[5D0]\\u{41\xFF";
    text += R"(\u00E9\u0800\uFFFF\u0041\u00E9\u0800\uFFFF\u0041\u00E9)";
    text += std::string(40, '\xE9');
  }
  const std::string raw = Encode(text, false, 1 << 16, &EncodeTextScalar);
  const std::string hex = Encode(text, true, 1 << 16, &EncodeTextScalar);
  for (const NamedEncoder& encoder : AvailableEncoders()) {
    for (size_t size : {kMaxPieceSize, kMaxPieceSize + 1, kMaxPieceSize + 13, size_t{200}, size_t{255}}) {
      EXPECT_EQ(Encode(text, false, size, encoder.encode), raw) << encoder.name << ", buffer " << size;
      EXPECT_EQ(Encode(text, true, size, encoder.encode), hex) << encoder.name << ", buffer " << size;
    }
  }
}

TEST(Scanner, UnclosedOpenersPassThroughUnchanged) {
  // Every opener is followed by text without its closer; the output equals
  // the input (the closers that do appear come before the openers).
  std::string text = "}];";
  for (int i = 0; i < 2000; ++i) text += R"(\u{\x[U+{&#&#x&#1)";
  EXPECT_EQ(Encode(text), text);
}

// Past the last closer only the plain form can be accepted, and the scan
// tests blocks for it alone: plain escapes there, rejected plain forms and
// openers around them, with the last closer at several places.
TEST(Scanner, PlainEscapesAfterTheLastCloser) {
  std::string tail;
  for (int i = 0; i < 300; ++i) tail += (i % 7 == 0) ? R"(\u{&#65U+0042\x[\u12:4&#x)" : R"(\u{\x[U+{&#&#1)";
  for (const char* closers : {"", "}", "]", ";", "}];"}) {
    for (size_t at : {size_t{0}, size_t{17}, size_t{900}, size_t{4000}}) {
      std::string text = tail;
      text.insert(std::min(at, text.size()), closers);
      const std::string expected = Encode(text, false, 4096, &EncodeTextScalar);
      const std::string expectedHex = Encode(text, true, 4096, &EncodeTextScalar);
      EXPECT_NE(expected, text);  // the plain escapes are accepted
      for (const NamedEncoder& encoder : AvailableEncoders()) {
        EXPECT_EQ(Encode(text, false, 4096, encoder.encode), expected) << encoder.name << " " << closers << at;
        EXPECT_EQ(Encode(text, true, 4096, encoder.encode), expectedHex) << encoder.name << " " << closers << at;
      }
    }
  }
}

TEST(Scanner, WithoutAcceptingEscapesOnlyBytesAreConverted) {
  std::string buffer(256, '\0');
  std::string out;
  OutputSink sink{buffer.data(), buffer.data(), buffer.data() + buffer.size(), [](OutputSink&) {}, nullptr};
  EncodeText("\\u0041\xE9", false, false, sink);
  EXPECT_EQ(std::string(sink.begin, sink.pos), "\\u0041\xC3\xA9");
}

// The body of a decimal reference, "&#" body ";", read by the escape reader
// on every path: accepted with its value when that is at least 1 (a "-"
// negates in 32 bits), else passed on as it stands.
TEST(Scanner, DecimalReferenceBodies) {
  struct DecimalCase {
    const char* text;
    int32_t value;
  };
  const DecimalCase cases[] = {
      {"65", 65},         {"  65", 65},       {"+65", 65},        {"-65", -65},
      {"0065", 65},       {"$41", 65},        {"x41", 65},        {"X41", 65},
      {"0x41", 65},       {"0X41", 65},       {"-$41", -65},      {"$FFFFFFFF", -1},
      {"-$FFFFFFFF", 1},  {"$80000000", INT32_MIN}, {"-$80000000", INT32_MIN},
      {"$100000000", 0},  {"$0000000041", 65}, {"2147483647", INT32_MAX},
      {"2147483648", 0},  {"-2147483648", INT32_MIN}, {"-2147483649", 0},
      {"21474836470", 0}, {"", 0},            {" ", 0},           {"+", 0},
      {"65 ", 0},         {"+ 65", 0},        {"--65", 0},        {"6a", 0},
      {"$", 0},           {"0x", 0},          {"$ 41", 0},        {"\t65", 0},
      {"0", 0},           {"00000000000000000001", 1},
  };
  for (const NamedEncoder& encoder : AvailableEncoders()) {
    for (const DecimalCase& c : cases) {
      // Long enough before and after that the vector paths decide it.
      const std::string filler(40, '.');
      const std::string escape = "&#" + std::string(c.text) + ";";
      std::string expected = escape;
      if (c.value >= 1) {
        char utf8[6];
        expected.assign(utf8, Utf8Bytes(c.value, utf8));
      }
      EXPECT_EQ(ToHex(Encode(filler + escape + filler, false, 4096, encoder.encode)),
                ToHex(filler + expected + filler))
          << encoder.name << " " << c.text;
    }
  }
}

}  // namespace
