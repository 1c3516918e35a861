#include "encoder/Scanner.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/TestBytes.h"

namespace {

// Collects what the encoder writes, through a buffer of `bufferSize` bytes so
// that drains fall at many different places.
std::string Encode(std::string_view text, bool hex = false, size_t bufferSize = 4096,
                   decltype(&EncodeText) encode = &EncodeText) {
  struct Collector {
    std::string bytes;
  } collector;
  std::string buffer(bufferSize, '\0');
  OutputSink sink{buffer.data(), buffer.data(), buffer.data() + buffer.size(),
                  [](OutputSink& s) {
                    static_cast<Collector*>(s.context)->bytes.append(s.begin, s.pos);
                    s.pos = s.begin;
                  },
                  &collector};
  encode(text, hex, true, sink);
  collector.bytes.append(sink.begin, sink.pos);
  return collector.bytes;
}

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
  for (auto encode : {&EncodeText, &EncodeTextScalar}) {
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
  // Random texts made of the pieces escapes are built from.
  const char* pieces[] = {"\\u", "\\x", "U+", "&#", "{", "}", "[", "]", ";", "x", "X", "0", "7",
                          "F", "a", "41", "263A", " ", "+", "-", "$", "\xE9", "\xFF", "U", "\\",
                          "&", "#", "\r\n", "zz", "10FFFF", "2147483647"};
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const size_t count = next() % (round % 10 == 0 ? 400 : 60);
    for (size_t i = 0; i < count; ++i) text += pieces[next() % std::size(pieces)];
    for (bool hex : {false, true}) {
      EXPECT_EQ(Encode(text, hex, 4096, &EncodeText), Encode(text, hex, 4096, &EncodeTextScalar))
          << ToHex(text);
    }
  }
}

TEST(Scanner, HexModeEndsInABlankAndNothingElse) {
  EXPECT_EQ(Encode("A\xE9", true), "41 C3 A9 ");
  const std::string firstRow = Encode(R"(TEST\u263A-\u{41}\x{42}U+{43}&#x44;&#69;)", true);
  EXPECT_EQ(firstRow.size(), 39u);
  EXPECT_EQ(firstRow.back(), ' ');
}

TEST(Scanner, OutputDoesNotDependOnWhereTheBufferDrains) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "ab\xE9\\u263A U+{1F600}&#x5408;&#21512;\\x[5D0]\\u{41\xFF";
  const std::string raw = Encode(text, false, 1 << 16);
  const std::string hex = Encode(text, true, 1 << 16);
  for (size_t size : {kMaxPieceSize, kMaxPieceSize + 1, kMaxPieceSize + 13, size_t{200}, size_t{255}}) {
    EXPECT_EQ(Encode(text, false, size), raw) << "buffer " << size;
    EXPECT_EQ(Encode(text, true, size), hex) << "buffer " << size;
  }
}

TEST(Scanner, UnclosedOpenersPassThroughUnchanged) {
  // Every opener is followed by text without its closer; the output equals
  // the input (the closers that do appear come before the openers).
  std::string text = "}];";
  for (int i = 0; i < 2000; ++i) text += R"(\u{\x[U+{&#&#x&#1)";
  EXPECT_EQ(Encode(text), text);
}

TEST(Scanner, WithoutAcceptingEscapesOnlyBytesAreConverted) {
  std::string buffer(256, '\0');
  std::string out;
  OutputSink sink{buffer.data(), buffer.data(), buffer.data() + buffer.size(), [](OutputSink&) {}, nullptr};
  EncodeText("\\u0041\xE9", false, false, sink);
  EXPECT_EQ(std::string(sink.begin, sink.pos), "\\u0041\xC3\xA9");
}

struct DecimalCase {
  const char* text;
  int32_t value;
};

TEST(Scanner, DecimalReferenceValue) {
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
  for (const DecimalCase& c : cases) EXPECT_EQ(DecimalReferenceValue(c.text), c.value) << c.text;
}

}  // namespace
