// Text read as UTF-8: well-formed sequences pass on as they stand, every other
// byte from 0x80 is an ISO-8859-1 character. Each path of the scan, whole
// texts and pieces, files' lines and the map of escapes, against the
// reference scan.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "encoder/PieceEncoder.h"
#include "encoder/Scanner.h"
#include "encoder/quillo.h"
#include "tests/PieceRuns.h"
#include "tests/ScanPaths.h"
#include "tests/TestBytes.h"
#include "tests/oracle/Oracle.h"

namespace {

// The text in pieces of `pieceSize` bytes (0: whole) through the piece
// encoder by `path`, into a sink of `bufferSize` bytes.
std::string EncodeUtf8(std::string_view text, ScanPath path, bool hex, bool join, size_t pieceSize = 0,
                       size_t bufferSize = 4096) {
  const PieceOptions options{hex, join, path, bufferSize, Charset::kUtf8};
  return pieceSize == 0 ? EncodeEndingWithPiece(text, text.size(), options) : EncodeInPieces(text, pieceSize, options);
}

std::string Reference(std::string_view text, bool hex, bool join) {
  return oracle::EncodeInput(text, hex, true, join, true);
}

const char* PathName(ScanPath path) {
  static const char* const kNames[] = {"portable", "SSE2", "AVX2", "AVX-512", "NEON", "WebAssembly SIMD"};
  return kNames[static_cast<int>(path)];
}

TEST(Utf8Text, EachRuleOnEveryPath) {
  struct Case {
    std::string input;
    const char* expected;  // hex pairs
  };
  const Case cases[] = {
      {"Zo\xC3\xAB \\u00e9", "5A 6F C3 AB 20 C3 A9"},     // a character and an escape of the same kind
      {"\xE9", "C3 A9"},                                  // a Latin-1 byte
      {"\xE2\x98" "A", "C3 A2 C2 98 41"},                 // a sequence cut short
      {"\xC0\xAF", "C3 80 C2 AF"},                        // overlong
      {"\xE0\x80\xAF", "C3 A0 C2 80 C2 AF"},              // overlong, three bytes
      {"\xF0\x80\x80\xAF", "C3 B0 C2 80 C2 80 C2 AF"},    // overlong, four bytes
      {"\xED\xA0\x80", "C3 AD C2 A0 C2 80"},              // a surrogate written in UTF-8
      {"\xF4\x90\x80\x80", "C3 B4 C2 90 C2 80 C2 80"},    // above U+10FFFF
      {"\xF5\x80", "C3 B5 C2 80"},                        // a byte no sequence holds
      {"\xF0\x9F\x98\x80\\u263A", "F0 9F 98 80 E2 98 BA"},
      {"\\u{\xC3\xA9}", "5C 75 7B C3 A9 7D"},             // a rejected escape keeps its character
      {"\xE2\xE2\x98\xBA", "C3 A2 E2 98 BA"},             // a lead byte, then a sequence
      {"\x80\xBF", "C2 80 C2 BF"},                        // lone continuation bytes
      {"\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       "C2 80 DF BF E0 A0 80 ED 9F BF EE 80 80 F0 90 80 80 F4 8F BF BF"},  // the edges of each range
      {"\xF0\x9F\x98", "C3 B0 C2 9F C2 98"},              // cut short by the end of the text
  };
  for (const Case& c : cases) {
    for (ScanPath path : AvailableScanPaths()) {
      EXPECT_EQ(ToHex(EncodeUtf8(c.input, path, false, false)), c.expected) << ToHex(c.input) << " " << PathName(path);
      EXPECT_EQ(EncodeUtf8(c.input, path, true, false), std::string(c.expected) + " ") << PathName(path);
    }
    // The same bytes at every place of a vector block and a window, after
    // ASCII and after UTF-8, with text after them, as the reference scan has
    // them.
    for (const std::string& pad : {std::string("a"), std::string("\xD0\x96")}) {
      for (size_t before = 0; before < 70; ++before) {
        std::string text;
        while (text.size() < before) text += pad;
        text += c.input + " tail " + std::string(40, 'x') + "\xE2\x82\xAC";
        const std::string expected = Reference(text, false, false);
        for (ScanPath path : AvailableScanPaths()) {
          ASSERT_EQ(ToHex(EncodeUtf8(text, path, false, false)), ToHex(expected))
              << ToHex(text) << " " << PathName(path);
        }
      }
    }
  }
}

// Long texts without an escape prefix go 64 bytes a round on the vector
// paths, each round deciding its blocks from what it found about the
// positions around them, its own and the last round's. Each case of the table
// above without an escape, and a well-formed character of each length, at
// every place of two such rounds in UTF-8 text, as the reference scan has it.
TEST(Utf8Text, LongTextsWithoutEscapesAtEveryPlaceOfTheirRounds) {
  const char* const kInputs[] = {"\xE9", "\xE2\x98", "\xC0\xAF", "\xE0\x80\xAF", "\xF0\x80\x80\xAF", "\xED\xA0\x80",
                                 "\xF4\x90\x80\x80", "\xF5\x80", "\xFF\x80\x80\x80", "\xE2\xE2\x98\xBA", "\x80\xBF",
                                 "\xF0\x9F\x98", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  // Characters of every length, so that sequences cross every edge.
  auto filler = [](size_t size) {
    static const char* const kCharacters[] = {"a", "\xD0\x96", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", " "};
    std::string text;
    for (size_t i = 0; text.size() + 4 <= size; ++i) text += kCharacters[i % std::size(kCharacters)];
    return text + std::string(size - text.size(), 'a');
  };
  for (const char* input : kInputs) {
    for (size_t before = 0; before < 200; ++before) {
      const std::string text = filler(before) + input + filler(150);
      const std::string raw = Reference(text, false, false), hex = Reference(text, true, false);
      for (ScanPath path : AvailableScanPaths()) {
        ASSERT_EQ(ToHex(EncodeUtf8(text, path, false, false)), ToHex(raw)) << ToHex(text) << " " << PathName(path);
        ASSERT_EQ(EncodeUtf8(text, path, true, false), hex) << ToHex(text) << " " << PathName(path);
      }
    }
  }
}

// Random texts of the pieces that matter: well-formed sequences of every
// length (at the edges of their ranges too), every kind of ill-formed one,
// escapes of every form, surrogate pairs, line ends and ASCII.
std::string RandomText(std::mt19937& random, size_t pieces) {
  static const char* const kPieces[] = {
      "a", "word ", "\r\n", "\n", "\xC3\xA9", "\xD0\x96", "\xE2\x82\xAC", "\xE5\x90\x88", "\xF0\x9F\x98\x80",
      "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBF", "\xF0\x90\x80\x80",
      "\xF4\x8F\xBF\xBF", "\xE9", "\x80", "\xBF", "\xC0\xAF", "\xC1\xBF", "\xE0\x80\x80", "\xF0\x80\x80\x80",
      "\xED\xA0\x80", "\xED\xBF\xBF", "\xF4\x90\x80\x80", "\xF5", "\xFF", "\xE2\x98", "\xF0\x9F\x98", "\xC3",
      "\\u263A", "\\u00e9", "\\u{1F600}", "\\x[5D0]", "U+0041", "U+{10FFFF}", "&#x5408;", "&#21512;", "\\ud83d",
      "\\ude00", "\\u{", "}", "&#", ";", "\\u12", "U+", "\\u003c", "\\u0026",
  };
  std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
  std::string text;
  for (size_t i = 0; i < pieces; ++i) text += kPieces[pick(random)];
  return text;
}

TEST(Utf8Text, RandomTextsOnEveryPathAgainstTheReference) {
  std::mt19937 random(20261215);
  for (int round = 0; round < 400; ++round) {
    const std::string text = RandomText(random, 1 + random() % 120);
    for (bool join : {false, true}) {
      const std::string raw = Reference(text, false, join), hex = Reference(text, true, join);
      for (ScanPath path : AvailableScanPaths()) {
        ASSERT_EQ(ToHex(EncodeUtf8(text, path, false, join)), ToHex(raw)) << ToHex(text) << " " << PathName(path);
        ASSERT_EQ(EncodeUtf8(text, path, true, join, 0, 256), hex) << ToHex(text) << " " << PathName(path);
      }
    }
  }
}

TEST(Utf8Text, PiecesOfOneTwoAndThreeBytesSplitEverySequence) {
  std::mt19937 random(7);
  for (int round = 0; round < 150; ++round) {
    const std::string text = RandomText(random, 1 + random() % 60);
    for (bool join : {false, true}) {
      const std::string raw = Reference(text, false, join);
      for (ScanPath path : AvailableScanPaths()) {
        for (size_t piece : {1, 2, 3}) {
          ASSERT_EQ(ToHex(EncodeUtf8(text, path, false, join, piece)), ToHex(raw))
              << ToHex(text) << " " << PathName(path) << " pieces of " << piece;
        }
        ASSERT_EQ(EncodeUtf8(text, path, true, join, 2), Reference(text, true, join)) << ToHex(text);
      }
    }
  }
}

// Through the C interface: whole texts, a file's lines (a line end cuts a
// sequence short) and a stream, and the map of escapes against the output.
TEST(Utf8Text, TheCInterfaceWholeAsFileLinesAsAStreamAndItsMap) {
  std::mt19937 random(99);
  for (int round = 0; round < 200; ++round) {
    const std::string text = RandomText(random, 1 + random() % 80);
    for (unsigned join : {0u, QUILLO_JOIN_SURROGATES}) {
      const unsigned options = QUILLO_UTF8 | join;
      std::string out(text.size() * 6 + 16, '\0');
      out.resize(quillo_encode(text.data(), text.size(), options, out.data(), out.size()));
      ASSERT_EQ(ToHex(out), ToHex(Reference(text, false, join != 0))) << ToHex(text);

      const std::string lines = oracle::LoadedText(text);
      std::string fromLines(lines.size() * 6 + 16, '\0');
      fromLines.resize(quillo_encode(text.data(), text.size(), options | QUILLO_FILE_LINES, fromLines.data(),
                                     fromLines.size()));
      ASSERT_EQ(ToHex(fromLines), ToHex(Reference(lines, false, join != 0))) << ToHex(text);

      // Each escape's bytes in the output are its code point's, and the text
      // between escapes gives the output between them on its own (followed
      // by a byte that, like an escape's first, ends a plain form cut short).
      auto alone = [](std::string_view between) {
        const std::string out = Reference(std::string(between) + "\x01", false, false);
        return out.substr(0, out.size() - 1);
      };
      std::vector<quillo_escape> escapes(text.size() + 1);
      escapes.resize(quillo_escapes(text.data(), text.size(), options, escapes.data(), escapes.size()));
      size_t textAt = 0, outAt = 0;
      for (const quillo_escape& e : escapes) {
        const std::string between = alone(std::string_view(text).substr(textAt, e.text_begin - textAt));
        ASSERT_EQ(out.substr(outAt, e.out_begin - outAt), between) << ToHex(text);
        ASSERT_EQ(out.substr(e.out_begin, e.out_end - e.out_begin),
                  oracle::EncodeCodePoint(static_cast<int32_t>(e.code_point), false))
            << ToHex(text);
        textAt = e.text_end;
        outAt = e.out_end;
      }
      ASSERT_EQ(out.substr(outAt), Reference(text.substr(textAt), false, false)) << ToHex(text);
    }
  }
  // A stream fed a byte at a time through the smallest buffer.
  const std::string text = "Zo\xC3\xAB \\u00e9 \xF0\x9F\x98\x80\xE2\x98" "A\xF0\x9F\x98";
  std::string collected;
  char buffer[QUILLO_MIN_BUFFER];
  quillo_output output{buffer, sizeof buffer, 0,
                       [](void* into, const char* bytes, size_t count) {
                         static_cast<std::string*>(into)->append(bytes, count);
                       },
                       &collected};
  quillo_stream* stream = quillo_stream_start(QUILLO_UTF8 | QUILLO_HEX, &output);
  ASSERT_NE(stream, nullptr);
  for (char c : text) quillo_stream_piece(stream, &c, 1);
  quillo_stream_end(stream);
  EXPECT_EQ(collected, Reference(text, true, false));
}

// Without the setting every byte from 0x80 is an ISO-8859-1 character.
TEST(Utf8Text, TheDefaultIsLatin1) {
  const std::string text = "Zo\xC3\xAB";
  char out[16];
  const size_t length = quillo_encode(text.data(), text.size(), 0, out, sizeof out);
  EXPECT_EQ(ToHex({out, length}), "5A 6F C3 83 C2 AB");
}

}  // namespace
