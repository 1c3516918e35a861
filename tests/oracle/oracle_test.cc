// The reference implementations checked on the documented cases, and the
// product compared with them on the same cases, so that a fuzz target's
// verdict rests on a reference that is right where it can be checked by hand.
#include "tests/oracle/Oracle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "SrcLib/FastStrings/FastStrings.h"
#include "SrcLib/uLib/uLib.h"
#include "app/CommandLine.h"
#include "encoder/LineJoin.h"
#include "tests/JoinedText.h"
#include "encoder/Scanner.h"
#include "tests/WholeText.h"
#include "encoder/Utf8.h"

namespace {

// "E2 98 BA" -> the three bytes.
std::string FromHex(std::string_view pairs) {
  // Reads one byte per three characters: two hex digits and a separator. The bound i + 2 <= size
  // lets the last pair stand without a separator, and an empty string gives no bytes.
  std::string bytes;
  for (size_t i = 0; i + 2 <= pairs.size(); i += 3) {
    bytes += static_cast<char>(std::stoi(std::string(pairs.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

// The bytes as "E2 98 BA", for readable failures.
std::string ToHex(std::string_view bytes) {
  // Blanks go only between bytes, so unlike HexBytes there is no trailing blank.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char c : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
  }
  return text;
}

// The product's encoder, collected through a small buffer so that it drains
// many times.
std::string ProductEncode(std::string_view text, bool hexOutput) {
  std::string collected;
  // Two pieces of kMaxPieceSize and three bytes more, so a long output fills the buffer and drains
  // it several times.
  char buffer[2 * kMaxPieceSize + 3];
  OutputSink sink{buffer, buffer, buffer + sizeof buffer,
                  [](OutputSink& s) {
                    // Appends the bytes from begin to pos to the string behind context, then
                    // rewinds pos to begin so that the buffer can take more output.
                    static_cast<std::string*>(s.context)->append(s.begin, s.pos);
                    s.pos = s.begin;
                  },
                  &collected};
  EncodeText(text, hexOutput, true, sink);
  // The bytes still in the buffer when EncodeText returns are added here.
  collected.append(sink.begin, sink.pos);
  return collected;
}

// --- The scan -----------------------------------------------------------------

struct ScanCase {
  std::string input;
  const char* expected;  // hex pairs; "=" for the input unchanged
};

// The rows come in three groups: documented cases, raw bytes from 0x80 with the empty text, and
// cases worked out from the rules. Example trace: in "&#-$FFFFFFFF;" the decimal rule reads
// 0xFFFFFFFF and negates it to 1. The body is then "0001", giving the one byte 01.
const ScanCase kScanCases[] = {
    // The documented table, with the five- and six-byte forms from 0x200000.
    {R"(TEST\u263A-\u{41}\x{42}U+{43}&#x44;&#69;)", "54 45 53 54 E2 98 BA 2D 41 42 43 44 45"},
    {R"(\u25A0)", "E2 96 A0"},
    {R"(U+0041)", "41"},
    {R"(\x{5D0})", "D7 90"},
    {R"(U+{12345})", "F0 92 8D 85"},
    {R"(\u[263A])", "E2 98 BA"},
    {R"(&#x5408;)", "E5 90 88"},
    {R"(&#21512;)", "E5 90 88"},
    {R"(&#X41;)", "41"},
    {R"(\u12345)", "E1 88 B4 35"},
    {R"(\u0041BC)", "41 42 43"},
    {R"(\u12)", "12"},
    {R"(\u1)", "="},
    {R"(ab\u4)", "="},
    {R"(&#1;)", "01"},
    {R"(\u{})", "="},
    {R"(\uZZZZ)", "="},
    {R"(\uZZ)", "="},
    {R"(&#0;)", "="},
    {R"(&#x;)", "="},
    {R"(\u{41)", "="},
    {R"(&#38)", "="},
    {R"(U+12 apples)", "="},
    {R"(\u\u0041)", "5C 75 41"},
    {R"(\u{\u0041})", "5C 75 7B 41 7D"},
    {R"(u+0041)", "="},
    {R"(\U0041)", "="},
    {R"(\u{000000041})", "41"},
    {R"(U+{100000000})", "="},
    {R"(U+{80000000})", "="},
    {R"(U+{7FFFFFFF})", "FD BF BF BF BF BF"},
    {R"(U+{110000})", "F4 90 80 80"},
    {R"(U+{200000})", "F8 88 80 80 80"},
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
    {R"(&#+65;)", "41"},
    {R"(&#0065;)", "41"},
    {R"(&#$41;)", "41"},
    {R"(&#0x41;)", "41"},
    {R"(&#65 ;)", "="},
    {R"(&#-65;)", "="},
    {R"(&#2147483647;)", "FD BF BF BF BF BF"},
    {R"(&#2147483648;)", "="},
    {R"(&#x{41};)", "="},
    {R"(\u{41}}, )", "41 7D 2C 20"},
    {R"(&#128512;)", "F0 9F 98 80"},
    {R"(\u0000)", "="},
    // Bytes 0x80-0xFF are ISO-8859-1 code points; an empty text gives nothing.
    {"\xE9", "C3 A9"},
    {"\x80", "C2 80"},
    {"\xFF", "C3 BF"},
    {"", ""},
    // Worked out from the rules.
    {R"(\u123)", "C4 A3"},                      // three characters remain for the plain form
    {R"(x\u12)", "78 12"},                      // the last place a prefix counts
    {R"(\x[5D0]])", "D7 90 5D"},                // bracket form; the second bracket is text
    {R"(U+{1FFFFF})", "F7 BF BF BF"},           // last four-byte value
    {R"(U+{3FFFFFF})", "FB BF BF BF BF"},       // last five-byte value
    {R"(U+{4000000})", "FC 84 80 80 80 80"},    // first six-byte value
    {R"(&#x7FFFFFFF;)", "FD BF BF BF BF BF"},   // hex reference, largest value
    {R"(&#-$FFFFFFFF;)", "01"},                 // -1 read as hex, negated in 32 bits
    {R"(&# X41;)", "41"},                       // blank, then the hex mark of the decimal rule
    {R"(&#-2147483648;)", "="},                 // in range, but negative
    {R"(&#$100000000;)", "="},                  // nine significant hex digits
    {R"(&#- 65;)", "="},                        // blank after the sign
    {R"(&#+-65;)", "="},                        // second sign
    {R"(&#;&#x41;)", "26 23 3B 41"},            // empty decimal text; the next escape still counts
    {R"(&#65\u{42};})", "26 23 36 35 42 3B 7D"},  // a reference's closer beyond another escape
    {"\\u{\xE9}", "5C 75 7B C3 A9 7D"},          // a rejected body's bytes are encoded like all others
};

// gtest finds this through argument-dependent lookup and uses it to name each case. Inputs are
// shown as hex because some rows hold bytes that do not print.
void PrintTo(const ScanCase& c, std::ostream* out) { *out << ToHex(c.input) << " -> " << c.expected; }

class ScanTable : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanTable, ReferenceAndProductGiveTheDocumentedBytes) {
  const ScanCase& c = GetParam();
  std::string expected = c.expected == std::string_view("=") ? c.input : FromHex(c.expected);
  // "=" means the input itself. EncodeInput writes any byte from 0x80 as two bytes, so such a row
  // must be ASCII, and this loop enforces it before comparing.
  if (c.expected == std::string_view("=")) {
    // An unchanged text is pure ASCII in this table.
    for (unsigned char b : c.input) ASSERT_LT(b, 0x80) << "table row must be ASCII";
  }
  // Hex renderings make a mismatch readable byte by byte.
  EXPECT_EQ(ToHex(oracle::EncodeInput(c.input, false, true)), ToHex(expected)) << "reference, input " << c.input;
  // Hex mode must give HexBytes of the same bytes, with the trailing blank included.
  EXPECT_EQ(oracle::EncodeInput(c.input, true, true), oracle::HexBytes(expected)) << "reference hex";
  // The product runs through the small drained buffer, so output that spans a drain is checked
  // too.
  EXPECT_EQ(ToHex(ProductEncode(c.input, false)), ToHex(expected)) << "product, input " << c.input;
  EXPECT_EQ(ProductEncode(c.input, true), oracle::HexBytes(expected)) << "product hex";
}

// One test instance per table row.
INSTANTIATE_TEST_SUITE_P(Documented, ScanTable, testing::ValuesIn(kScanCases));

TEST(ReferenceScan, HexModeWritesThreeCharacterGroups) {
  // Without utf8Output, 'A' stays 41 and 0xE9 becomes its two-byte ISO-8859-1 form, each byte
  // followed by a blank: "41 C3 A9 ".
  EXPECT_EQ(oracle::EncodeInput("A\xE9", true, false), "41 C3 A9 ");
  const std::string first = oracle::EncodeInput(kScanCases[0].input, true, true);
  // The first row gives 13 output bytes of 3 characters each, 39 in all.
  EXPECT_EQ(first.size(), 39u);
  EXPECT_EQ(first.back(), ' ');
}

TEST(ReferenceScan, EscapesPassUnchangedWithoutUtf8Output) {
  // With utf8Output false nothing is accepted. So each row's output is every input byte encoded on
  // its own: ASCII unchanged, bytes from 0x80 as two bytes.
  for (const ScanCase& c : kScanCases) {
    std::string latin1;
    for (unsigned char b : c.input) latin1 += oracle::EncodeCodePoint(b, false);
    EXPECT_EQ(ToHex(oracle::EncodeInput(c.input, false, false)), ToHex(latin1)) << c.input;
  }
}

// --- UTF-8 and hex rendering --------------------------------------------------

struct CodePointCase {
  int32_t value;
  const char* expected;
};

// The values sit at the edges between one and six bytes. The surrogate 0xD800 and 0x110000, above
// U+10FFFF, encode like any other value. Example 0x12345678: bit 30 is 0, giving FC, and bits
// 24-29 are 0x12, giving 92.
const CodePointCase kCodePointCases[] = {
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
    {0x12345678, "FC 92 8D 85 99 B8"},
    {0x7FFFFFFF, "FD BF BF BF BF BF"},
};

TEST(EncodeCodePoint, ReferenceAndProductAgreeAtEveryFormBoundary) {
  for (const CodePointCase& c : kCodePointCases) {
    const std::string expected = FromHex(c.expected);
    EXPECT_EQ(ToHex(oracle::EncodeCodePoint(c.value, false)), c.expected) << std::hex << c.value;
    EXPECT_EQ(oracle::EncodeCodePoint(c.value, true), oracle::HexBytes(expected)) << std::hex << c.value;
    // Six bytes hold the longest form. Utf8Bytes returns the count it wrote, which serves as the
    // string length.
    char bytes[6];
    EXPECT_EQ(ToHex(std::string(bytes, Utf8Bytes(c.value, bytes))), c.expected) << std::hex << c.value;
  }
}

TEST(HexBytes, TwoUpperCaseDigitsAndABlankPerByte) {
  struct Row {
    std::string bytes;
    const char* expected;
  };
  // The two-byte row is built with an explicit length because a literal would stop at its NUL.
  const Row rows[] = {{"", ""}, {"\n", "0A "}, {std::string("\0\xFF", 2), "00 FF "}, {"\xab\xcd", "AB CD "}};
  for (const Row& row : rows) {
    EXPECT_EQ(oracle::HexBytes(row.bytes), row.expected);
    EXPECT_EQ(HexBytes(row.bytes), row.expected);
  }
}

// --- Numbers ------------------------------------------------------------------

TEST(HexToInt, ReferenceAndProductFollowTheHexRule) {
  struct Row {
    const char* text;
    int32_t value;
    bool valid;  // tells -1 the value apart from -1 the failure
  };
  // "100000000" is refused at its ninth significant digit, while leading zeros keep
  // "00000000FFFFFFFF" valid. "0FFFFFFF0" sits exactly at the limit before its last digit and
  // gives 0xFFFFFFF0, which is -16.
  const Row rows[] = {
      {"1F", 31, true},
      {"1f", 31, true},
      {"001F", 31, true},
      {"7FFFFFFF", 2147483647, true},
      {"80000000", INT32_MIN, true},
      {"FFFFFFFF", -1, true},
      {"00000000FFFFFFFF", -1, true},
      {"0FFFFFFF0", -16, true},
      {"100000000", -1, false},
      {"", -1, false},
      {" 1F", -1, false},
      {"1F ", -1, false},
      {"-1", -1, false},
      {"$1F", -1, false},
      {"0x1F", -1, false},
      {"G", -1, false},
      {"0", 0, true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(oracle::HexToInt(row.text), row.value) << row.text;
    EXPECT_EQ(oracle::HexValue(row.text).has_value(), row.valid) << row.text;
    EXPECT_EQ(HexToInt(row.text), row.value) << row.text;
    uint32_t value = 0;
    // ReadHexDigits reports validity and writes the value, so both are checked; the value is
    // compared only for valid rows.
    EXPECT_EQ(ReadHexDigits(row.text, &value), row.valid) << row.text;
    if (row.valid) {
      EXPECT_EQ(static_cast<int32_t>(value), row.value) << row.text;
    }
  }
}

TEST(DecimalRule, ReferenceAndProductGiveTheSameNumberAndBody) {
  struct Row {
    const char* text;
    int32_t n;
    const char* body;
  };
  // Only the reference runs here. Each body is N in hex with at least four digits, and a negative
  // N shows its 32-bit pattern: -65 gives FFFFFFBF. Every refused text gives 0 and "0000", the
  // same as a real 0.
  const Row rows[] = {
      {"65", 65, "0041"},
      {" 65", 65, "0041"},
      {"   +65", 65, "0041"},
      {"0065", 65, "0041"},
      {"$41", 65, "0041"},
      {"0x41", 65, "0041"},
      {"0X41", 65, "0041"},
      {"x41", 65, "0041"},
      {"X41", 65, "0041"},
      {"21512", 21512, "5408"},
      {"65536", 65536, "10000"},
      {"2147483647", 2147483647, "7FFFFFFF"},
      {"-65", -65, "FFFFFFBF"},
      {"-2147483648", INT32_MIN, "80000000"},
      {"-$FFFFFFFF", 1, "0001"},
      {"-x80000000", INT32_MIN, "80000000"},
      {"$FFFFFFFF", -1, "FFFFFFFF"},
      {"00000000000000065", 65, "0041"},
      {"2147483648", 0, "0000"},
      {"2147483650", 0, "0000"},
      {"21474836470", 0, "0000"},
      {"-2147483649", 0, "0000"},
      {"$100000000", 0, "0000"},
      {"65 ", 0, "0000"},
      {"- 65", 0, "0000"},
      {"+-65", 0, "0000"},
      {"", 0, "0000"},
      {" ", 0, "0000"},
      {"-", 0, "0000"},
      {"$", 0, "0000"},
      {"0x", 0, "0000"},
      {"1e3", 0, "0000"},
      {"\t65", 0, "0000"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(oracle::DecimalRule(row.text), row.n) << '"' << row.text << '"';
    EXPECT_EQ(oracle::DecimalBody(row.text), row.body) << '"' << row.text << '"';
  }
}

// --- Character search -----------------------------------------------------------

TEST(FindChar, ReferenceAndProductGiveTheDocumentedPositions) {
  BuildUpperCaseTable();
  struct Row {
    const char* text;
    char c;
    int32_t start;
    bool noCase;
    int32_t expected;
  };
  // Rows with a start below 1 all use noCase, since FindChar throws for them. The high bytes test
  // the code-page mapping: 0xE9 meets 0xC9, 0xFF maps to 0x9F and 0x9A to 0x8A, while 0xF7 and
  // 0xD7 keep their values and differ.
  const Row rows[] = {
      {"abcabc", 'c', 4, false, 6},
      {"abc", 'c', 3, false, 3},
      {"abc", 'a', 2, false, 0},
      {"abc", 'a', 4, false, 0},
      {"", 'a', 1, false, 0},
      {"xYz", 'y', 1, true, 2},
      {"abc", 'A', 0, true, 1},
      {"abc", 'A', -7, true, 1},
      {"abc", 'a', 4, true, 0},
      {"", 'a', 0, true, 0},
      {"{41}{42}", '}', 3, true, 4},
      {"ab\xC9", '\xE9', 1, true, 3},
      {"a\x9F", '\xFF', 1, true, 2},
      {"\x8A", '\x9A', 1, true, 1},
      {"\xF7", '\xD7', 1, true, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(oracle::FindCharFrom(row.c, row.text, row.noCase, row.start), row.expected)
        << row.text << " " << row.c << " " << row.start;
    EXPECT_EQ(FindCharFrom(row.c, row.text, row.noCase, row.start), row.expected)
        << row.text << " " << row.c << " " << row.start;
  }
}

TEST(FindChar, ReferenceAssertsOnAStartBelowOne) {
  // The start check comes before the length check, so the empty text throws too. Only the
  // reference is checked here.
  EXPECT_THROW(oracle::FindChar("abc", 'a', 0), std::invalid_argument);
  EXPECT_THROW(oracle::FindChar("", 'a', 0), std::invalid_argument);
}

// --- Command line ---------------------------------------------------------------

TEST(Dequote, ReferenceAndProductGiveTheDocumentedTexts) {
  struct Row {
    std::string text;
    std::string expected;
  };
  // The seven-byte row begins with NUL and 0x01 and ends with 0x1F and a blank, all trimmed. 0x7F
  // is kept.
  const Row rows[] = {
      {" \t\"abc\"\r\n", "abc"},
      {"  'abc' ", "abc"},
      {"\"abc'", "\"abc'"},
      {"\"", "\""},
      {"\"\"", ""},
      {"\"\"a\"\"", "\"a\""},
      {"\" a \"", " a "},
      {std::string("\0\x01 x \x1F\x20", 7), "x"},
      {" \x7F ", "\x7F"},
      {"   ", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(oracle::Dequote(row.text), row.expected) << ToHex(row.text);
    EXPECT_EQ(std::string(Dequote(row.text)), row.expected) << ToHex(row.text);
  }
}

// Lead bytes are 0x81-0x9F and 0xE0-0xFC; any byte may follow one.
bool IsLeadByte932(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

TEST(SplitCommandLine, ReferenceAndProductFollowTheSplittingRules) {
  struct Row {
    std::string line;
    bool twoByteCodePage;
    std::vector<std::string> expected;
  };
  // Without a predicate, 0x81 is ordinary and the quote after it opens a stretch to the end,
  // giving "\x81 b". With the predicate, 0x81 and the quote form one character, and the blank
  // splits. A NUL ends the line before "b c".
  const Row rows[] = {
      {"prog a b", false, {"a", "b"}},
      {"prog  \"a b\"  c", false, {"a b", "c"}},
      {"prog a\"b c\"d", false, {"ab cd"}},
      {"prog \"\" a", false, {"a"}},
      {"prog \"\" \"\" a", false, {"a"}},
      {"prog \"\"a", false, {"a"}},
      {"prog a\"\"b", false, {"ab"}},
      {"prog a \"\"", false, {"a"}},
      {"prog a \"", false, {"a"}},
      {"prog \"a", false, {"a"}},
      {"prog \"a b", false, {"a b"}},
      {"prog \"\"\"a\"", false, {"a"}},
      {"prog \"\"\"\"", false, {}},
      {"prog \"\"\" a\"", false, {" a"}},
      {"prog a\tb\x01" "c\x1F" "d", false, {"a", "b", "c", "d"}},
      {"prog \"a\tb\x01" "c\"", false, {"a\tb\x01" "c"}},
      {"prog a\\b \"c\\\"", false, {"a\\b", "c\\"}},
      {"prog \\\"a b\\\"", false, {"\\a b\\"}},
      {"prog 'a b'", false, {"'a", "b'"}},
      {"\"C:\\Program Files\\q.exe\" -h \\u263A", false, {"-h", "\\u263A"}},
      {"\"\" prog a", false, {"a"}},
      {"", false, {}},
      {"prog", false, {}},
      {"   ", false, {}},
      {std::string("prog a\0b c", 10), false, {"a"}},
      {"prog \xE9\xA0 b", false, {"\xE9\xA0", "b"}},
      // A lead byte takes the byte after it, even a quote.
      {"prog \x81\" b", false, {"\x81 b"}},
      {"prog \x81\" b", true, {"\x81\"", "b"}},
      {"prog \"\x81\"\" b\"", true, {"\x81\"", "b"}},
      {"prog a \x81", true, {"a", "\x81"}},
  };
  for (const Row& row : rows) {
    // Both sides get the same predicate, or none.
    EXPECT_EQ(oracle::SplitCommandLine(row.line, row.twoByteCodePage ? IsLeadByte932 : nullptr), row.expected)
        << ToHex(row.line);
    EXPECT_EQ(SplitCommandLine(row.line, row.twoByteCodePage ? IsLeadByte932 : nullptr), row.expected)
        << ToHex(row.line);
  }
}

// --- Input file -----------------------------------------------------------------

TEST(LoadedText, ReferenceAndProductCutAtNulAndJoinLinesWithCrLf) {
  struct Row {
    std::string file;
    std::string expected;
  };
  // Each of CR LF, a lone CR and a lone LF ends a line, and every line gets CR LF: "a\n\rb" holds
  // two line ends and so an empty line. A byte-order mark, 0x1A and a tab pass unchanged, and the
  // four-byte row loses its final NUL.
  const Row rows[] = {
      {"", ""},
      {std::string("\0abc", 4), ""},
      {"\r\n", "\r\n"},
      {"abc", "abc\r\n"},
      {"a\nb", "a\r\nb\r\n"},
      {"a\rb", "a\r\nb\r\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\n\rb", "a\r\n\r\nb\r\n"},
      {"\r\r\n", "\r\n\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"\r", "\r\n"},
      {"\n", "\r\n"},
      {std::string("A\0B", 3), "A\r\n"},
      {"\xEF\xBB\xBFx", "\xEF\xBB\xBFx\r\n"},
      {std::string("\xFF\xFE\x41\x00", 4), "\xFF\xFE\x41\r\n"},
      {"a \t\x1A", "a \t\x1A\r\n"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ToHex(oracle::LoadedText(row.file)), ToHex(row.expected)) << ToHex(row.file);
    EXPECT_EQ(ToHex(JoinLines(row.file)), ToHex(row.expected)) << ToHex(row.file);
    // LengthBeforeNul must equal the index of the first NUL, or the whole size when there is none.
    EXPECT_EQ(LengthBeforeNul(row.file), row.file.find('\0') == std::string::npos ? row.file.size()
                                                                                : row.file.find('\0'))
        << ToHex(row.file);
  }
}

TEST(LoadedText, ReferenceSplitsLinesAtEachKindOfLineEnd) {
  EXPECT_EQ(oracle::SplitLines("a\r\nb\rc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  // LF then CR ends two lines, both empty; an empty text has no lines at all.
  EXPECT_EQ(oracle::SplitLines("\n\r"), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(oracle::SplitLines(""), (std::vector<std::string>{}));
}

}  // namespace
