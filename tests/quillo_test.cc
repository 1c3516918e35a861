// The C interface: whole texts into a caller's buffer or through an output,
// streams in pieces, and the map of escapes, each against the reference.
#include "encoder/quillo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/CorpusFiles.h"
#include "tests/TestBytes.h"
#include "tests/oracle/Oracle.h"

namespace {

// What quillo_encode gives: the length it reports and the bytes it keeps.
std::string EncodeIntoBuffer(std::string_view text, unsigned options, size_t capacity, size_t* length) {
  std::string out(capacity, '\0');
  *length = quillo_encode(text.data(), text.size(), options, out.data(), capacity);
  out.resize(std::min(*length, capacity));
  return out;
}

std::string Expected(std::string_view text, unsigned options) {
  const std::string loaded = options & QUILLO_FILE_LINES ? oracle::LoadedText(text) : std::string(text);
  return oracle::EncodeInput(loaded, options & QUILLO_HEX, true, options & QUILLO_JOIN_SURROGATES);
}

// An output that collects what it is handed, with the size of every write.
struct Collected {
  std::string bytes;
  std::vector<size_t> writes;
};
quillo_output OutputInto(Collected& collected, std::vector<char>& buffer) {
  return {buffer.data(), buffer.size(), 0,
          [](void* context, const char* bytes, size_t count) {
            auto& c = *static_cast<Collected*>(context);
            c.bytes.append(bytes, count);
            c.writes.push_back(count);
          },
          &collected};
}

// Texts of every kind, several of them long enough to fill many buffers.
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t = {
        "",
        "abc",
        R"(TEST\u263A-\u{41}\x{42}U+{43}&#x44;&#69;)",
        R"(\u{41 \uZZZZ &#0; U+12 apples &#38)",
        "caf\xe9 \\ud83d\\ude00\\ud83d",
        "A\\u263A\nB\rC\r\n\\u41",
        "\xff\xfe" "A\0B\\u0041",
        R"(\u41)",
        "U+{200000}&#2147483647;",
    };
    std::string long1, long2;
    for (int i = 0; i < 3000; ++i) long1 += "line \\u00e9 &#x1F600; \xe9\r\n";
    for (int i = 0; i < 5000; ++i) long2 += "\\ud834\\udd1e\n";
    t.push_back(long1);
    t.push_back(long2);
    return t;
  }();
  return texts;
}

const unsigned kOptionSets[] = {0,
                                QUILLO_HEX,
                                QUILLO_JOIN_SURROGATES,
                                QUILLO_HEX | QUILLO_JOIN_SURROGATES,
                                QUILLO_FILE_LINES,
                                QUILLO_FILE_LINES | QUILLO_HEX | QUILLO_JOIN_SURROGATES};

TEST(Quillo, EncodeIntoBuffersOfEverySize) {
  for (const std::string& text : Texts()) {
    for (unsigned options : kOptionSets) {
      const std::string expected = Expected(text, options);
      // Room for all, none, and sizes around the points where the encoder
      // stops writing into the caller's buffer itself.
      for (size_t capacity : {expected.size() + 300, expected.size(), size_t{0}, size_t{1}, size_t{115},
                              size_t{116}, size_t{117}, size_t{1023}, size_t{1024}, size_t{1025}, size_t{1500}, expected.size() / 2, expected.size() - 1}) {
        if (capacity > expected.size() + 300) continue;  // size() - 1 of an empty output
        size_t length = 0;
        const std::string kept = EncodeIntoBuffer(text, options, capacity, &length);
        ASSERT_EQ(length, expected.size()) << ToHex(text.substr(0, 40)) << " options " << options;
        ASSERT_TRUE(kept == expected.substr(0, capacity))
            << ToHex(text.substr(0, 40)) << " options " << options << " capacity " << capacity;
      }
    }
  }
  // No buffer at all: the length alone.
  EXPECT_EQ(quillo_encode("\\u263A", 6, QUILLO_HEX, nullptr, 0), 9u);
}

TEST(Quillo, EncodeThroughAnOutput) {
  for (const std::string& text : Texts()) {
    for (unsigned options : kOptionSets) {
      Collected collected;
      std::vector<char> buffer(QUILLO_MIN_BUFFER);
      quillo_output out = OutputInto(collected, buffer);
      ASSERT_EQ(quillo_encode_to(text.data(), text.size(), options, &out, nullptr), 0);
      EXPECT_EQ(out.used, 0u);
      ASSERT_TRUE(collected.bytes == Expected(text, options)) << ToHex(text.substr(0, 40)) << " options " << options;
      for (size_t count : collected.writes) EXPECT_LE(count, buffer.size());
    }
  }
}

TEST(Quillo, OutputKeepsWhatItsBufferHeldAndRefusesASmallBuffer) {
  Collected collected;
  std::vector<char> buffer(QUILLO_MIN_BUFFER);
  quillo_output out = OutputInto(collected, buffer);
  std::memcpy(buffer.data(), "pending:", 8);
  out.used = 8;
  ASSERT_EQ(quillo_encode_to("\\u{41}", 6, 0, &out, nullptr), 0);
  EXPECT_EQ(collected.bytes, "pending:A");

  out.capacity = QUILLO_MIN_BUFFER - 1;
  EXPECT_EQ(quillo_encode_to("abc", 3, 0, &out, nullptr), -1);
  EXPECT_EQ(quillo_stream_start(0, &out), nullptr);
  EXPECT_EQ(collected.bytes, "pending:A");
}

// Each argument that a call cannot take is refused with its error value, and
// nothing is written or handed on.
TEST(Quillo, RefusesWhatItCannotTake) {
  const char* const text = "A\\u263A";
  // A bit that no option has, and the two values of the escape forms' bits
  // that name no form.
  const unsigned kUnknownOptions[] = {0x80u, 0x60u, 0x70u};
  char bytes[64];
  std::memset(bytes, '#', sizeof bytes);
  const size_t kRefused = static_cast<size_t>(-1);
  EXPECT_EQ(quillo_encode(nullptr, 5, 0, bytes, sizeof bytes), kRefused);         // no text with a size
  EXPECT_EQ(quillo_encode(text, 7, 0, nullptr, 5), kRefused);                 // no buffer with a capacity
  for (unsigned unknown : kUnknownOptions) EXPECT_EQ(quillo_encode(text, 7, unknown, bytes, sizeof bytes), kRefused);
  EXPECT_EQ(quillo_encode(text, 7, QUILLO_HEX << 31, bytes, sizeof bytes), kRefused);
  EXPECT_EQ(std::string(bytes, sizeof bytes), std::string(sizeof bytes, '#'));
  // What may be NULL: an empty text, and the buffer when only the length is asked.
  EXPECT_EQ(quillo_encode(nullptr, 0, 0, nullptr, 0), 0u);
  EXPECT_EQ(quillo_encode(text, 7, 0, nullptr, 0), 4u);

  Collected collected;
  std::vector<char> buffer(QUILLO_MIN_BUFFER);
  const quillo_output good = OutputInto(collected, buffer);
  struct Case {
    const char* why;
    quillo_output out;
  };
  quillo_output tooUsed = good, noBuffer = good, noWrite = good;
  tooUsed.used = good.capacity + 1;
  noBuffer.buffer = nullptr;
  noWrite.write = nullptr;
  for (const Case& c : {Case{"used > capacity", tooUsed}, Case{"no buffer", noBuffer}, Case{"no write()", noWrite}}) {
    quillo_output out = c.out;
    EXPECT_EQ(quillo_encode_to(text, 7, 0, &out, nullptr), -1) << c.why;
    EXPECT_EQ(out.used, c.out.used) << c.why;
    EXPECT_EQ(quillo_stream_start(0, &out), nullptr) << c.why;
  }
  quillo_output out = good;
  EXPECT_EQ(quillo_encode_to(text, 7, 0, nullptr, nullptr), -1);
  EXPECT_EQ(quillo_encode_to(nullptr, 7, 0, &out, nullptr), -1);
  EXPECT_EQ(quillo_stream_start(0, nullptr), nullptr);
  for (unsigned unknown : kUnknownOptions) {
    EXPECT_EQ(quillo_encode_to(text, 7, unknown, &out, nullptr), -1);
    EXPECT_EQ(quillo_stream_start(unknown, &out), nullptr);
  }
  EXPECT_TRUE(collected.bytes.empty());

  quillo_escape escapes[2];
  EXPECT_EQ(quillo_escapes(nullptr, 3, 0, escapes, 2), kRefused);
  EXPECT_EQ(quillo_escapes(text, 7, 0, nullptr, 2), kRefused);
  for (unsigned unknown : kUnknownOptions) EXPECT_EQ(quillo_escapes(text, 7, unknown, escapes, 2), kRefused);
  EXPECT_EQ(quillo_escapes(text, 7, 0, nullptr, 0), 1u);

  // A stream's calls do nothing for a NULL stream or a NULL piece.
  quillo_stream_piece(nullptr, text, 7);
  quillo_stream_flush(nullptr);
  quillo_stream_end(nullptr);
  quillo_stream_free(nullptr);
  quillo_stream* stream = quillo_stream_start(0, &out);
  ASSERT_NE(stream, nullptr);
  quillo_stream_piece(stream, nullptr, 7);
  quillo_stream_piece(stream, text, 7);
  quillo_stream_end(stream);
  EXPECT_EQ(ToHex(collected.bytes), "41 E2 98 BA");
}

// With the copy given and no hint, a line longer than the window (read where
// it lies) gives no hint rather than calling NULL.
TEST(Quillo, FileLinesWithACopyAndNoHintTakeALineLongerThanTheWindow) {
  const quillo_reads reads{[](const char* from, size_t count, char* into) { std::memcpy(into, from, count); },
                           nullptr};
  const std::string text(200000, 'a');
  Collected collected;
  std::vector<char> buffer(4096);
  quillo_output out = OutputInto(collected, buffer);
  ASSERT_EQ(quillo_encode_to(text.data(), text.size(), QUILLO_FILE_LINES, &out, &reads), 0);
  EXPECT_TRUE(collected.bytes == text + "\r\n");
}

TEST(Quillo, FileLinesReadThroughTheCallersCopy) {
  static size_t copied;
  copied = 0;
  const quillo_reads reads{[](const char* from, size_t count, char* into) {
                             std::memcpy(into, from, count);
                             copied += count;
                           },
                           nullptr};
  const std::string text = Texts()[9];
  Collected collected;
  std::vector<char> buffer(4096);
  quillo_output out = OutputInto(collected, buffer);
  ASSERT_EQ(quillo_encode_to(text.data(), text.size(), QUILLO_FILE_LINES, &out, &reads), 0);
  EXPECT_TRUE(collected.bytes == Expected(text, QUILLO_FILE_LINES));
  EXPECT_GE(copied, text.size());  // each window with the byte after it
}

TEST(Quillo, StreamInPiecesIsTheWholeText) {
  for (const std::string& text : Texts()) {
    for (unsigned options : {0u, QUILLO_HEX, QUILLO_JOIN_SURROGATES, QUILLO_HEX | QUILLO_JOIN_SURROGATES}) {
      for (size_t pieceSize : {1, 2, 5, 64, 100000}) {
        Collected collected;
        std::vector<char> buffer(QUILLO_MIN_BUFFER);
        quillo_output out = OutputInto(collected, buffer);
        quillo_stream* stream = quillo_stream_start(options, &out);
        ASSERT_NE(stream, nullptr);
        for (size_t at = 0; at < text.size(); at += pieceSize) {
          const size_t size = std::min(pieceSize, text.size() - at);
          quillo_stream_piece(stream, text.data() + at, size);
          EXPECT_LE(out.used, buffer.size());
        }
        quillo_stream_end(stream);
        EXPECT_EQ(out.used, 0u);
        ASSERT_TRUE(collected.bytes == Expected(text, options))
            << ToHex(text.substr(0, 40)) << " options " << options << " pieces of " << pieceSize;
      }
    }
  }
}

TEST(Quillo, StreamFlushWritesEveryDecidedByte) {
  Collected collected;
  std::vector<char> buffer(QUILLO_MIN_BUFFER);
  quillo_output out = OutputInto(collected, buffer);
  quillo_stream* stream = quillo_stream_start(QUILLO_JOIN_SURROGATES, &out);
  ASSERT_NE(stream, nullptr);
  // "\u12" may still become an escape, and a high surrogate may still pair.
  quillo_stream_piece(stream, "ab\\u12", 6);
  quillo_stream_flush(stream);
  EXPECT_EQ(collected.bytes, "ab");
  quillo_stream_piece(stream, "34\\ud83d", 8);
  quillo_stream_flush(stream);
  EXPECT_EQ(collected.bytes, "ab\xe1\x88\xb4");
  quillo_stream_piece(stream, "\\ude00!", 7);
  quillo_stream_flush(stream);
  EXPECT_EQ(collected.bytes, "ab\xe1\x88\xb4\xf0\x9f\x98\x80!");
  quillo_stream_end(stream);
  EXPECT_EQ(out.used, 0u);
  // A stream given up part way writes nothing more.
  collected.bytes.clear();
  stream = quillo_stream_start(0, &out);
  ASSERT_NE(stream, nullptr);
  quillo_stream_piece(stream, "ab\\u12", 6);
  quillo_stream_free(stream);
  EXPECT_EQ(collected.bytes, "");
  quillo_stream_free(nullptr);
  // A stream's bytes are taken as they are: the file's line join is refused.
  EXPECT_EQ(quillo_stream_start(QUILLO_FILE_LINES, &out), nullptr);
}

// --- The map of escapes ------------------------------------------------------

std::vector<quillo_escape> Escapes(std::string_view text, unsigned options) {
  std::vector<quillo_escape> escapes(quillo_escapes(text.data(), text.size(), options, nullptr, 0));
  EXPECT_EQ(quillo_escapes(text.data(), text.size(), options, escapes.data(), escapes.size()), escapes.size());
  return escapes;
}

// The raw output made again from the text and its map: each escape's bytes
// are the UTF-8 of its code point, every byte between escapes passes as an
// ordinary byte. Equal to the encoder's output when the map is right.
std::string Rebuilt(std::string_view text, const std::vector<quillo_escape>& escapes) {
  std::string out;
  size_t at = 0;
  for (const quillo_escape& e : escapes) {
    EXPECT_LE(at, e.text_begin);
    for (; at < e.text_begin; ++at) out += oracle::EncodeInput(text.substr(at, 1), false, false);
    EXPECT_EQ(e.out_begin, out.size());
    out += oracle::EncodeCodePoint(static_cast<int32_t>(e.code_point), false);
    EXPECT_EQ(e.out_end, out.size());
    at = e.text_end;
  }
  for (; at < text.size(); ++at) out += oracle::EncodeInput(text.substr(at, 1), false, false);
  return out;
}

TEST(QuilloEscapes, MapOfAText) {
  const std::string text = R"(A\u263A&#x1F600;x\ud83d\ude00\u{41 &#65;)";
  const std::vector<quillo_escape> each = Escapes(text, 0);
  ASSERT_EQ(each.size(), 5u);
  EXPECT_EQ(each[0].text_begin, 1u);
  EXPECT_EQ(each[0].text_end, 7u);
  EXPECT_EQ(each[0].out_begin, 1u);
  EXPECT_EQ(each[0].out_end, 4u);
  EXPECT_EQ(each[0].code_point, 0x263Au);
  EXPECT_EQ(each[1].code_point, 0x1F600u);
  EXPECT_EQ(each[2].code_point, 0xD83Du);
  EXPECT_EQ(each[3].code_point, 0xDE00u);
  EXPECT_EQ(each[4].code_point, 65u);
  EXPECT_EQ(each[4].text_begin, text.size() - 5);

  const std::vector<quillo_escape> joined = Escapes(text, QUILLO_JOIN_SURROGATES);
  ASSERT_EQ(joined.size(), 4u);
  EXPECT_EQ(joined[2].code_point, 0x1F600u);
  EXPECT_EQ(joined[2].text_begin, each[2].text_begin);
  EXPECT_EQ(joined[2].text_end, each[3].text_end);
  EXPECT_EQ(joined[2].out_end - joined[2].out_begin, 4u);
  // What follows the pair sits two bytes earlier in the output.
  EXPECT_EQ(joined[3].out_begin, each[4].out_begin - 2);
  // A short array is filled as far as it goes and the count is still all.
  quillo_escape two[2];
  EXPECT_EQ(quillo_escapes(text.data(), text.size(), 0, two, 2), 5u);
  EXPECT_EQ(two[1].code_point, 0x1F600u);
  // The map made again into the output is the encoder's output.
  for (const std::string& t : Texts()) EXPECT_TRUE(Rebuilt(t, Escapes(t, 0)) == Expected(t, 0)) << ToHex(t.substr(0, 40));
}

TEST(QuilloEscapes, FileLinesPositionsAreTheFilesOwn) {
  // Lone LF, lone CR and CR LF each become CR LF; the text ends at the NUL.
  const std::string file = std::string("\\u0041\n\\u0042\r\\u0043\r\n\\u0044\0\\u0045", 33);
  const std::vector<quillo_escape> escapes = Escapes(file, QUILLO_FILE_LINES);
  ASSERT_EQ(escapes.size(), 4u);
  const size_t begins[] = {0, 7, 14, 22};
  const size_t outs[] = {0, 3, 6, 9};  // "A\r\nB\r\nC\r\nD\r\n"
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(escapes[i].text_begin, begins[i]) << i;
    EXPECT_EQ(escapes[i].text_end, begins[i] + 6) << i;
    EXPECT_EQ(escapes[i].out_begin, outs[i]) << i;
    EXPECT_EQ(escapes[i].code_point, 0x41u + i) << i;
  }
  // A plain escape cut short by a line end is no escape; at the end of a
  // text it is.
  EXPECT_EQ(Escapes("\\u41\n", QUILLO_FILE_LINES).size(), 0u);
  const std::vector<quillo_escape> atTheEnd = Escapes("\\u41", 0);
  ASSERT_EQ(atTheEnd.size(), 1u);
  EXPECT_EQ(atTheEnd[0].text_end, 4u);
}

#ifdef QUILLO_FUZZ_CORPORA
// Every file of the fuzz corpora as a text: the map made again into the
// output is the encoder's output, alone and with pairs joined; as a file's
// bytes, every escape is the same bytes in the file, giving the same value
// as in the loaded text.
TEST(QuilloEscapes, EveryCorpusFileMapsToItsOutput) {
  const std::vector<CorpusFile> files = ReadCorpusFiles(QUILLO_FUZZ_CORPORA);
  for (const auto& [path, text] : files) {
    for (unsigned join : {0u, QUILLO_JOIN_SURROGATES}) {
      std::vector<quillo_escape> escapes = Escapes(text, join);
      std::string expected = Expected(text, join);
      if (!join) {
        ASSERT_TRUE(Rebuilt(text, escapes) == expected) << path;
      } else {
        // A joined pair's bytes are the pair's code point.
        for (const quillo_escape& e : escapes) {
          ASSERT_TRUE(expected.substr(e.out_begin, e.out_end - e.out_begin) ==
                      oracle::EncodeCodePoint(static_cast<int32_t>(e.code_point), false))
              << path;
        }
      }
      const std::string loaded = oracle::LoadedText(text);
      const std::vector<quillo_escape> inLoaded = Escapes(loaded, join);
      escapes = Escapes(text, join | QUILLO_FILE_LINES);
      ASSERT_EQ(escapes.size(), inLoaded.size()) << path;
      for (size_t i = 0; i < escapes.size(); ++i) {
        const quillo_escape& e = escapes[i];
        const quillo_escape& l = inLoaded[i];
        ASSERT_TRUE(text.substr(e.text_begin, e.text_end - e.text_begin) ==
                    loaded.substr(l.text_begin, l.text_end - l.text_begin))
            << path << " escape " << i;
        ASSERT_EQ(e.code_point, l.code_point);
        ASSERT_EQ(e.out_begin, l.out_begin);
        ASSERT_EQ(e.out_end, l.out_end);
      }
    }
  }
  EXPECT_GT(files.size(), 100u) << "the corpora were not found at " << QUILLO_FUZZ_CORPORA;
}
#endif

}  // namespace
