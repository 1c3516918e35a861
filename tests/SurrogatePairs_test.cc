// Surrogate pairs joined: by every path of the scan, wherever the pair falls
// in the scan's blocks and in the joiner's buffer, against the cases' known
// bytes and the reference scan.
#include "encoder/SurrogatePairs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ScanPaths.h"
#include "tests/TestBytes.h"
#include "tests/oracle/Oracle.h"

namespace {

// Each path of the scan, with pairs joined.
std::vector<NamedEncoder> JoiningEncoders() {
  std::vector<NamedEncoder> encoders = {{"EncodeText", &EncodeTextJoiningSurrogates},
                                        {"portable", &EncodeJoiningBy<ScanPath::kPortable>}};
  if (ScanPathAvailable(ScanPath::kSse2)) encoders.push_back({"SSE2", &EncodeJoiningBy<ScanPath::kSse2>});
  if (ScanPathAvailable(ScanPath::kAvx2)) encoders.push_back({"AVX2", &EncodeJoiningBy<ScanPath::kAvx2>});
  if (ScanPathAvailable(ScanPath::kAvx512)) encoders.push_back({"AVX-512", &EncodeJoiningBy<ScanPath::kAvx512>});
  if (ScanPathAvailable(ScanPath::kNeon)) encoders.push_back({"NEON", &EncodeJoiningBy<ScanPath::kNeon>});
  return encoders;
}

struct Case {
  const char* input;
  const char* expected;  // as hex pairs
};
const Case kCases[] = {
    {R"(\ud83d\ude00)", "F0 9F 98 80"},
    {R"(\uD800\uDC00)", "F0 90 80 80"},  // the first and the last code point a pair gives
    {R"(\uDBFF\uDFFF)", "F4 8F BF BF"},
    {R"(\ud83d\ude00 x)", "F0 9F 98 80 20 78"},
    {R"(x \ud834\udd1e)", "78 20 F0 9D 84 9E"},
    {R"(\ud83d\ud83d\ude00)", "ED A0 BD F0 9F 98 80"},  // high, high, low: the second high pairs
    {R"(\ude00\ud83d)", "ED B8 80 ED A0 BD"},           // low then high
    {R"(\ud83dx\ude00)", "ED A0 BD 78 ED B8 80"},       // a letter between
    {R"(\ud83d \ude00)", "ED A0 BD 20 ED B8 80"},
    {R"(\ud83d)", "ED A0 BD"},  // a high surrogate that ends the text
    {R"(a\ud83d)", "61 ED A0 BD"},
    {R"(\ude00)", "ED B8 80"},
    {R"(\ud7ff\udc00)", "ED 9F BF ED B0 80"},  // below the high surrogates
    {R"(\ud83d\ue000)", "ED A0 BD EE 80 80"},  // above the low surrogates
    {R"(\udc00\udc00)", "ED B0 80 ED B0 80"},
    {R"(\ud83d\u{}\ude00)", "ED A0 BD 5C 75 7B 7D ED B8 80"},  // a rejected escape between
    {R"(\ud83d&#xDE00;)", "F0 9F 98 80"},                      // two forms
    {R"(&#55357;&#56832;)", "F0 9F 98 80"},
    {R"(U+{D83D}\x[DE00])", "F0 9F 98 80"},
    {R"(&#x0D83D;U+DE00)", "F0 9F 98 80"},
    {R"(\ud83d\ude00\ud83d\ude00)", "F0 9F 98 80 F0 9F 98 80"},
    {R"(\ud83d\ude00\ude00)", "F0 9F 98 80 ED B8 80"},
    // Bytes of the text that look like a surrogate's UTF-8 are ISO-8859-1
    // characters, never a pair.
    {"\xED\xA0\xBD\xED\xB8\x80", "C3 AD C2 A0 C2 BD C3 AD C2 B8 C2 80"},
    {"N\\ud83d\\ude00", "4E F0 9F 98 80"},  // hex output: an "E" that ends a group
    {R"(\u{EDA0}\u{BD})", "EE B6 A0 C2 BD"},
};

TEST(SurrogatePairs, JoinsAdjacentHighAndLowEscapesOnly) {
  for (const NamedEncoder& encoder : JoiningEncoders()) {
    SCOPED_TRACE(encoder.name);
    for (const Case& c : kCases) {
      const std::string expected = FromHex(c.expected);
      EXPECT_EQ(ToHex(Encode(c.input, false, 4096, encoder.encode)), ToHex(expected)) << "input: " << c.input;
      EXPECT_EQ(Encode(c.input, true, 4096, encoder.encode), HexPairs(expected)) << "input: " << c.input;
    }
  }
}

TEST(SurrogatePairs, WithoutTheSettingEachEscapeStandsAlone) {
  EXPECT_EQ(ToHex(Encode(R"(\ud83d\ude00)")), "ED A0 BD ED B8 80");
}

// A pair at every offset of the scan's blocks and windows (16 and 32 bytes,
// escapes read several at a time), between runs of other escapes or text.
TEST(SurrogatePairs, PairAtEveryPositionOfABlock) {
  const char* kAround[] = {"a", "\\u00e9", "\xE9", "&#x41;", "\\ud83d"};
  const auto encoders = JoiningEncoders();
  for (const char* around : kAround) {
    for (size_t before = 0; before < 40; ++before) {
      std::string text;
      while (text.size() < before) text += around;
      text += R"(\ud83d\ude00)";
      for (int i = 0; i < 6; ++i) text += around;
      text += R"(\uD83D\uDE00\ud83d)";
      for (bool hex : {false, true}) {
        const std::string expected = oracle::EncodeInput(text, hex, true, true);
        for (const NamedEncoder& encoder : encoders) {
          EXPECT_EQ(Encode(text, hex, 4096, encoder.encode), expected) << encoder.name << ": " << text;
        }
      }
    }
  }
}

// The joiner hands its bytes on in buffers of its own: a pair cut by the end
// of one must be joined with the rest of it from the next. Long texts put
// pairs across that edge at every offset, through sinks of several sizes.
TEST(SurrogatePairs, PairsAcrossEveryBufferEdge) {
  const auto encoders = JoiningEncoders();
  for (size_t shift = 0; shift < 6; ++shift) {
    std::string text(shift, 'a');
    while (text.size() < 40000) text += R"(\ud83d\ude00\ud83d\ude00 \ud83d)";
    for (bool hex : {false, true}) {
      const std::string expected = oracle::EncodeInput(text, hex, true, true);
      for (const NamedEncoder& encoder : encoders) {
        for (size_t size : {kMaxPieceSize, size_t{1000}, size_t{1} << 16}) {
          EXPECT_EQ(Encode(text, hex, size, encoder.encode), expected)
              << encoder.name << ", shift " << shift << ", buffer " << size << (hex ? ", hex" : "");
        }
      }
    }
  }
}

TEST(SurrogatePairs, RandomTextsAgainstTheReferenceScan) {
  const char* pieces[] = {"\\ud83d", "\\ude00", "\\uDBFF", "\\uDC00", "&#xD800;", "&#56320;", "U+{DFFF}", "\\x[D834]",
                          "\\u{}",   "\\u",     "&#",      "\\uD7FF", "\\uE000",  " ",        "a",        "E",
                          "D",       "\xED",    "\xA0",    "\xB8",    "\r\n",     "}",        ";"};
  const auto encoders = JoiningEncoders();
  TestRandom next(2026);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const size_t count = next() % (round % 10 == 0 ? 300 : 40);
    for (size_t i = 0; i < count; ++i) text += pieces[next() % std::size(pieces)];
    for (bool hex : {false, true}) {
      const std::string expected = oracle::EncodeInput(text, hex, true, true);
      for (const NamedEncoder& encoder : encoders) {
        EXPECT_EQ(Encode(text, hex, 4096, encoder.encode), expected) << encoder.name << ": " << ToHex(text);
      }
    }
  }
}

// What may begin a pair is kept back until its end is known; anything else
// is joined and passed on at once.
TEST(SurrogatePairs, KeepsBackOnlyWhatMayBeginAPair) {
  struct Cut {
    std::string bytes;
    size_t kept;  // bytes left for later when more may follow
  };
  const Cut kCuts[] = {
      {"ab\xED\xA0\xBD\xED\xB8", 5}, {"ab\xED\xA0\xBD", 3},     {"ab\xED", 1},
      {"ab\xED\x9F\xBF", 0},         {"ab\xED\xA0\xBD\xEE", 0}, {"abcdefghij\xED\xA0", 2},
  };
  for (const Cut& cut : kCuts) {
    std::string out(cut.bytes.size() + kJoinSlack, '\0');
    const char* begin = cut.bytes.data();
    const char* end = begin + cut.bytes.size();
    const char* rest;
    char* outEnd = JoinSurrogatePairs(begin, end, false, &rest, out.data());
    EXPECT_EQ(static_cast<size_t>(end - rest), cut.kept) << ToHex(cut.bytes);
    EXPECT_EQ(std::string(out.data(), outEnd), cut.bytes.substr(0, cut.bytes.size() - cut.kept));
    // At the end of the output nothing is kept, and nothing is joined.
    outEnd = JoinSurrogatePairs(begin, end, true, &rest, out.data());
    EXPECT_EQ(rest, end);
    EXPECT_EQ(std::string(out.data(), outEnd), cut.bytes);
  }
}

}  // namespace
