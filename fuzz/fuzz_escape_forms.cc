// The other direction (escape=FORM), against the plain reference: the whole
// text, its file's lines, and a stream in pieces of the fuzzer's sizes; and
// the round trip, where decoding the escaped text must give the text's
// characters back.
// Input: a byte whose bits 0-2 choose the form (0-4: json, braced, html,
// decimal, unicode; above that the form 0-4 wraps round), bit 3 the text read
// as UTF-8, bit 4 hex output and bit 5 a file's lines; then a byte the target
// leaves alone, a count n, n piece lengths (used in turn), then the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "encoder/quillo.h"
#include "fuzz/FuzzSupport.h"
#include "tests/oracle/Oracle.h"

namespace {

constexpr unsigned kFormOptions[] = {QUILLO_ESCAPE_JSON, QUILLO_ESCAPE_BRACED, QUILLO_ESCAPE_HTML,
                                     QUILLO_ESCAPE_DECIMAL, QUILLO_ESCAPE_UNICODE};

std::string Encode(std::string_view text, unsigned options) {
  const size_t length = quillo_encode(text.data(), text.size(), options, nullptr, 0);
  fuzz::Require(length != static_cast<size_t>(-1), "quillo_encode refused", text, "");
  std::string out(length, '\0');
  quillo_encode(text.data(), text.size(), options, out.data(), out.size());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::PiecedInput input;
  if (size < 1 || !fuzz::ReadPiecedInput(data + 1, size - 1, &input)) return 0;
  const unsigned formIndex = (data[0] & 7u) % 5;
  const bool utf8 = data[0] & 8u, hex = data[0] & 16u, lines = data[0] & 32u;
  const unsigned options = kFormOptions[formIndex] | (utf8 ? QUILLO_UTF8 : 0u) | (hex ? QUILLO_HEX : 0u) |
                           (lines ? QUILLO_FILE_LINES : 0u);
  const std::string_view text = input.text, lengths = input.lengths;
  const std::string loaded = lines ? oracle::LoadedText(text) : std::string(text);
  const std::string escaped = oracle::EscapeText(loaded, static_cast<oracle::EscapeForm>(formIndex + 1), utf8);
  const std::string expected = hex ? oracle::HexBytes(escaped) : escaped;

  fuzz::Expect("the escaped text", text, expected, Encode(text, options));

  // Decoding what was written, by the same charset (and pairs joined for
  // JSON's), gives the characters back.
  const unsigned decode = (utf8 ? QUILLO_UTF8 : 0u) | (formIndex == 0 ? QUILLO_JOIN_SURROGATES : 0u);
  fuzz::Expect("the round trip", text, oracle::TextCharacters(loaded, utf8), Encode(escaped, decode));

  if (lines) return 0;  // a file's lines are for whole texts only
  std::string streamed;
  std::vector<char> buffer(QUILLO_MIN_BUFFER);
  quillo_output out{buffer.data(), buffer.size(), 0,
                    [](void* context, const char* bytes, size_t count) {
                      static_cast<std::string*>(context)->append(bytes, count);
                    },
                    &streamed};
  quillo_stream* stream = quillo_stream_start(options, &out);
  fuzz::Require(stream != nullptr, "quillo_stream_start refused", text, "");
  size_t at = 0;
  for (size_t turn = 0; !lengths.empty() && at < text.size(); ++turn) {
    const size_t length =
        std::min<size_t>(1 + static_cast<unsigned char>(lengths[turn % lengths.size()]) % 16, text.size() - at);
    quillo_stream_piece(stream, text.data() + at, length);
    at += length;
    if (turn % 5 == 4) quillo_stream_flush(stream);
  }
  quillo_stream_piece(stream, text.data() + at, text.size() - at);
  quillo_stream_end(stream);
  fuzz::Expect("the stream's bytes", text, expected, streamed);
  return 0;
}
