// The other direction (escape=FORM): the text's characters written as escapes,
// against the plain reference, whole, in pieces, from a file's lines and as
// hex pairs; and decoding the result, which must give the characters back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoder/quillo.h"
#include "tests/PieceRuns.h"
#include "tests/ScanPaths.h"
#include "tests/TestBytes.h"
#include "tests/oracle/Oracle.h"

namespace {

struct Form {
  unsigned option;
  oracle::EscapeForm form;
};
const Form kForms[] = {{QUILLO_ESCAPE_JSON, oracle::EscapeForm::kJson},
                       {QUILLO_ESCAPE_BRACED, oracle::EscapeForm::kBraced},
                       {QUILLO_ESCAPE_HTML, oracle::EscapeForm::kHtml},
                       {QUILLO_ESCAPE_DECIMAL, oracle::EscapeForm::kDecimal},
                       {QUILLO_ESCAPE_UNICODE, oracle::EscapeForm::kUnicode}};

std::string Encode(std::string_view text, unsigned options) {
  const size_t length = quillo_encode(text.data(), text.size(), options, nullptr, 0);
  EXPECT_NE(length, static_cast<size_t>(-1));
  std::string out(length, '\0');
  EXPECT_EQ(quillo_encode(text.data(), text.size(), options, out.data(), out.size()), length);
  return out;
}

// The text as a stream in pieces of `step` bytes, through the smallest buffer.
std::string EncodeStream(std::string_view text, unsigned options, size_t step) {
  std::string collected;
  std::vector<char> buffer(QUILLO_MIN_BUFFER);
  quillo_output out{buffer.data(), buffer.size(), 0,
                    [](void* context, const char* bytes, size_t count) {
                      static_cast<std::string*>(context)->append(bytes, count);
                    },
                    &collected};
  quillo_stream* stream = quillo_stream_start(options, &out);
  EXPECT_NE(stream, nullptr);
  for (size_t at = 0; at < text.size(); at += step) quillo_stream_piece(stream, text.data() + at, std::min(step, text.size() - at));
  quillo_stream_end(stream);
  return collected;
}

TEST(EscapeForms, WriteTheExamplesOfEachForm) {
  const std::string text = "Zo\xC3\xAB \\u0041 \xF0\x9F\x98\x80 & \xC3\xA9";
  const struct {
    unsigned option;
    const char* escaped;
  } cases[] = {
      {QUILLO_ESCAPE_JSON, R"(Zo\u00eb \u005cu0041 \ud83d\ude00 & \u00e9)"},
      {QUILLO_ESCAPE_BRACED, R"(Zo\u{eb} \u{5c}u0041 \u{1f600} & \u{e9})"},
      {QUILLO_ESCAPE_HTML, R"(Zo&#xeb; &#x5c;u0041 &#x1f600; & &#xe9;)"},
      {QUILLO_ESCAPE_DECIMAL, R"(Zo&#235; &#92;u0041 &#128512; & &#233;)"},
      {QUILLO_ESCAPE_UNICODE, R"(ZoU+00EB U+005Cu0041 U+{1F600} & U+00E9)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Encode(text, QUILLO_UTF8 | c.option), c.escaped);
  // Read as ISO-8859-1, every byte from 0x80 is a character of its own.
  EXPECT_EQ(Encode("\xC3\xA9", QUILLO_ESCAPE_JSON), R"(\u00c3\u00a9)");
}

// Random texts of what the rule has to tell apart: ASCII, well-formed and
// ill-formed UTF-8, ISO-8859-1 bytes, literal escapes of every form, prefixes
// opened and left unclosed, line ends and NUL.
// Escapes longer than a stream's buffer, accepted and not.
const std::string kLongBraced = "\\u{" + std::string(300, '0') + "41}";
const std::string kLongReference = "&#" + std::string(300, ' ') + "65;";
const std::string kLongUnclosed = "\\x[" + std::string(300, '0') + "5D0";

std::string RandomText(TestRandom& next) {
  const char* const kParts[] = {
      "a", "Zo", " ", "0", "41", "e9", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xE2\x98\xBA", "\xE9", "\xFF", "\x80",
      "\xF0\x9F", "\xED\xA0\x80", "\\u0041", "\\u{1F600}", "\\x[5D0]", "U+{41}", "U+00e9", "&#x5408;", "&#21512;",
      "&# +65;", "\\ud83d\\ude00", "\\u{41", "&#12", "\\u12", "U+", "\\", "&", "U", "&#x", "\\u", "}", "]", ";",
      "\r\n", "\n", "\r", std::string_view("\0", 1).data(), kLongBraced.c_str(), kLongReference.c_str(),
      kLongUnclosed.c_str()};
  std::string text;
  const size_t parts = next() % 24;
  for (size_t i = 0; i < parts; ++i) {
    const char* part = kParts[next() % std::size(kParts)];
    if (*part == '\0') {
      text += '\0';
    } else {
      text += part;
    }
  }
  return text;
}

TEST(EscapeForms, MatchThePlainRuleWholeInPiecesFromLinesAndAsHex) {
  TestRandom next(36);
  for (int round = 0; round < 1500; ++round) {
    const std::string text = RandomText(next);
    for (const bool utf8 : {false, true}) {
      for (const Form& form : kForms) {
        const unsigned options = form.option | (utf8 ? QUILLO_UTF8 : 0u);
        const std::string expected = oracle::EscapeText(text, form.form, utf8);
        ASSERT_EQ(Encode(text, options), expected) << ToHex(text) << " options " << options;
        ASSERT_EQ(Encode(text, options | QUILLO_HEX), oracle::HexBytes(expected)) << ToHex(text);
        for (const size_t step : {1, 2, 3}) {
          ASSERT_EQ(EncodeStream(text, options, step), expected) << ToHex(text) << " step " << step;
        }
        ASSERT_EQ(Encode(text, options | QUILLO_FILE_LINES),
                  oracle::EscapeText(oracle::LoadedText(text), form.form, utf8))
            << ToHex(text);
      }
    }
  }
}

// Every path of the scan finds the escapes to protect alike: the vector paths
// hand each to the escape reader, over windows of text and across pieces.
TEST(EscapeForms, EveryPathWritesTheSame) {
  TestRandom next(7);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    while (text.size() < 300) text += RandomText(next);  // long enough for the vector paths' blocks
    for (const Charset charset : {Charset::kLatin1, Charset::kUtf8}) {
      const std::string expected = oracle::EscapeText(text, oracle::EscapeForm::kHtml, charset == Charset::kUtf8);
      for (ScanPath path : AvailableScanPaths()) {
        for (const size_t step : {text.size(), size_t{97}}) {
          const PieceOptions options{false, false, path, 4096, charset, EscapeForm::kHtml};
          ASSERT_EQ(EncodeInPieces(text, step, options), expected)
              << "path " << static_cast<int>(path) << " step " << step << ": " << ToHex(text);
        }
      }
    }
  }
}

// Decoding the escaped text with the same charset (and pairs joined, for
// JSON's) gives the text's characters back, literal escapes included.
TEST(EscapeForms, DecodingGivesTheCharactersBack) {
  TestRandom next(63);
  std::vector<std::string> texts;
  for (int round = 0; round < 1500; ++round) texts.push_back(RandomText(next));
  std::string many;  // long enough to fill many buffers
  for (int i = 0; i < 2000; ++i) many += "line \\u00e9 &#x1F600; \xC3\xA9 \xF0\x9F\x98\x80 \xE9\r\n";
  texts.push_back(many);
  for (const std::string& text : texts) {
    for (const bool utf8 : {false, true}) {
      const unsigned charset = utf8 ? QUILLO_UTF8 : 0u;
      for (const Form& form : kForms) {
        const std::string escaped = Encode(text, form.option | charset);
        const unsigned decode = charset | (form.option == QUILLO_ESCAPE_JSON ? QUILLO_JOIN_SURROGATES : 0u);
        ASSERT_EQ(ToHex(Encode(escaped, decode)), ToHex(oracle::TextCharacters(text, utf8)))
            << ToHex(text) << " options " << (form.option | charset);
      }
    }
  }
}

std::vector<quillo_escape> MapOf(std::string_view text, unsigned options) {
  std::vector<quillo_escape> map(quillo_escapes(text.data(), text.size(), options, nullptr, 0));
  EXPECT_EQ(quillo_escapes(text.data(), text.size(), options, map.data(), map.size()), map.size());
  return map;
}

// The map of the other direction ties each character that is written as an
// escape to its escape: the escaped text is the text's bytes between them as
// they are and each one's escape, and each one's bytes in the text are its
// character (a byte of its value, or with UTF-8 text its sequence).
void ExpectMapRebuildsTheEscapedText(std::string_view text, const Form& form, bool utf8) {
  const unsigned options = form.option | (utf8 ? QUILLO_UTF8 : 0u);
  const std::vector<quillo_escape> map = MapOf(text, options);
  std::string rebuilt;
  size_t at = 0;
  for (const quillo_escape& e : map) {
    ASSERT_TRUE(at <= e.text_begin && e.text_begin < e.text_end && e.text_end <= text.size()) << ToHex(text);
    rebuilt += text.substr(at, e.text_begin - at);
    ASSERT_EQ(e.out_begin, rebuilt.size()) << ToHex(text);
    rebuilt += oracle::EscapeOf(form.form, e.code_point);
    ASSERT_EQ(e.out_end, rebuilt.size()) << ToHex(text);
    const std::string_view bytes = text.substr(e.text_begin, e.text_end - e.text_begin);
    if (bytes.size() == 1) {
      EXPECT_EQ(static_cast<unsigned char>(bytes[0]), e.code_point) << ToHex(text);
    } else {
      EXPECT_TRUE(utf8) << ToHex(text);
      EXPECT_EQ(ToHex(bytes), ToHex(oracle::EncodeCodePoint(static_cast<int32_t>(e.code_point), false)));
    }
    at = e.text_end;
  }
  rebuilt += text.substr(at);
  ASSERT_EQ(rebuilt, Encode(text, options)) << ToHex(text) << " options " << options;

  // As a file's lines: the same characters at the file's own positions.
  const std::string loaded = oracle::LoadedText(text);
  const std::vector<quillo_escape> inLoaded = MapOf(loaded, options);
  const std::vector<quillo_escape> inFile = MapOf(text, options | QUILLO_FILE_LINES);
  ASSERT_EQ(inFile.size(), inLoaded.size()) << ToHex(text);
  for (size_t i = 0; i < inFile.size(); ++i) {
    const quillo_escape &f = inFile[i], &l = inLoaded[i];
    EXPECT_TRUE(f.out_begin == l.out_begin && f.out_end == l.out_end && f.code_point == l.code_point) << ToHex(text);
    EXPECT_EQ(text.substr(f.text_begin, f.text_end - f.text_begin),
              std::string_view(loaded).substr(l.text_begin, l.text_end - l.text_begin))
        << ToHex(text);
  }
}

TEST(EscapeForms, TheMapTiesEachCharacterToItsEscape) {
  const std::string text = "Zo\xC3\xAB \\u0041 \xF0\x9F\x98\x80 & \xC3\xA9";
  const std::vector<quillo_escape> map = MapOf(text, QUILLO_UTF8 | QUILLO_ESCAPE_HTML);
  // Zo&#xeb; &#x5c;u0041 &#x1f600; & &#xe9;
  const quillo_escape expected[] = {
      {2, 4, 2, 8, 0xEB}, {5, 6, 9, 15, 0x5C}, {12, 16, 21, 30, 0x1F600}, {19, 21, 33, 39, 0xE9}};
  ASSERT_EQ(map.size(), std::size(expected));
  for (size_t i = 0; i < map.size(); ++i) {
    EXPECT_TRUE(map[i].text_begin == expected[i].text_begin && map[i].text_end == expected[i].text_end &&
                map[i].out_begin == expected[i].out_begin && map[i].out_end == expected[i].out_end &&
                map[i].code_point == expected[i].code_point)
        << "character " << i;
  }

  TestRandom next(80);
  std::vector<std::string> texts;
  for (int round = 0; round < 600; ++round) texts.push_back(RandomText(next));
  std::string many;  // its scan's output fills the map's buffer many times
  for (int i = 0; i < 600; ++i) many += "\xF0\x9F\x98\x80\xC3\xA9 \\u00e9\xE9\r\n";
  texts.push_back(many);
  for (const std::string& t : texts) {
    for (const bool utf8 : {false, true}) {
      for (const Form& form : kForms) ExpectMapRebuildsTheEscapedText(t, form, utf8);
    }
  }
}

}  // namespace
