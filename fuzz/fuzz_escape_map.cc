// The map of escapes (quillo_escapes) against the encoder's own output and
// the reference. Decoding: every escape's bytes in the output are the UTF-8
// of its code point, the text between escapes passes as ordinary bytes, and
// the whole rebuilt from the map is the reference's output. Escaping (a form
// asked for): every character written as an escape is one byte of its value
// or its UTF-8 sequence, the text between them passes as it is, and the whole
// rebuilt is the reference's escaped text. As a file's bytes, the map is that
// of the loaded text at the file's own positions.
// Input: a configuration byte (bit 0 pairs joined, bit 1 a file's lines, bit
// 2 UTF-8 text, bits 3-5 the form: 1 to 5 one of QUILLO_ESCAPE_*, else
// decoding), then the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "encoder/quillo.h"
#include "fuzz/FuzzSupport.h"
#include "tests/oracle/Oracle.h"

namespace {

std::vector<quillo_escape> Escapes(std::string_view text, unsigned options) {
  std::vector<quillo_escape> escapes(quillo_escapes(text.data(), text.size(), options, nullptr, 0));
  const size_t again = quillo_escapes(text.data(), text.size(), options, escapes.data(), escapes.size());
  fuzz::ExpectValue("count of escapes, asked twice", text, static_cast<int64_t>(escapes.size()),
                    static_cast<int64_t>(again));
  return escapes;
}

// The output rebuilt from the map of `loaded`: the text between entries by
// `between`, each entry by `entry`.
template <typename Between, typename Entry>
std::string Rebuild(std::string_view loaded, const std::vector<quillo_escape>& escapes, Between between,
                    Entry entry) {
  std::string rebuilt;
  size_t at = 0;
  for (const quillo_escape& e : escapes) {
    fuzz::Require(at <= e.text_begin && e.text_begin < e.text_end && e.text_end <= loaded.size(),
                  "escapes in order, inside the text", loaded, rebuilt);
    rebuilt += between(loaded.substr(at, e.text_begin - at));
    fuzz::ExpectValue("output position of an escape", loaded, static_cast<int64_t>(rebuilt.size()),
                      static_cast<int64_t>(e.out_begin));
    rebuilt += entry(e);
    fuzz::ExpectValue("output end of an escape", loaded, static_cast<int64_t>(rebuilt.size()),
                      static_cast<int64_t>(e.out_end));
    at = e.text_end;
  }
  return rebuilt + between(loaded.substr(at));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool join = data[0] & 1, fileLines = data[0] & 2, utf8 = data[0] & 4;
  const unsigned form = (data[0] >> 3) & 7u;
  const bool escaping = form >= 1 && form <= 5;
  const std::string_view text = fuzz::AsText(data + 1, size - 1);
  const unsigned options =
      (join ? QUILLO_JOIN_SURROGATES : 0u) | (utf8 ? QUILLO_UTF8 : 0u) | (escaping ? form << 4 : 0u);
  const std::string loaded = fileLines ? oracle::LoadedText(text) : std::string(text);

  // The map of the loaded text, rebuilt into its output.
  const std::vector<quillo_escape> escapes = Escapes(loaded, options);
  if (escaping) {
    const auto escapeForm = static_cast<oracle::EscapeForm>(form);
    const std::string rebuilt = Rebuild(
        loaded, escapes, [](std::string_view between) { return std::string(between); },
        [&](const quillo_escape& e) {
          const std::string_view bytes = std::string_view(loaded).substr(e.text_begin, e.text_end - e.text_begin);
          const bool oneByte = bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) == e.code_point;
          fuzz::Require(oneByte || (utf8 && bytes == oracle::EncodeCodePoint(static_cast<int32_t>(e.code_point),
                                                                            false)),
                        "a character's bytes in the text", loaded, bytes);
          return oracle::EscapeOf(escapeForm, e.code_point);
        });
    fuzz::Expect("escaped text rebuilt from the map", loaded, oracle::EscapeText(loaded, escapeForm, utf8), rebuilt);
  } else {
    const std::string rebuilt = Rebuild(
        loaded, escapes,
        [&](std::string_view between) { return oracle::EncodeInput(between, false, false, false, utf8); },
        [](const quillo_escape& e) { return oracle::EncodeCodePoint(static_cast<int32_t>(e.code_point), false); });
    fuzz::Expect("output rebuilt from the map", loaded, oracle::EncodeInput(loaded, false, true, join, utf8),
                 rebuilt);
  }

  // The same escapes at the file's own positions.
  if (fileLines) {
    const std::vector<quillo_escape> inFile = Escapes(text, options | QUILLO_FILE_LINES);
    fuzz::ExpectValue("count of escapes in the file", text, static_cast<int64_t>(escapes.size()),
                      static_cast<int64_t>(inFile.size()));
    for (size_t i = 0; i < escapes.size(); ++i) {
      const quillo_escape& e = inFile[i];
      fuzz::Require(e.text_end <= text.size() && e.code_point == escapes[i].code_point &&
                        e.out_begin == escapes[i].out_begin && e.out_end == escapes[i].out_end,
                    "an escape of the file", text, "");
      fuzz::Expect("an escape's bytes in the file", text,
                   loaded.substr(escapes[i].text_begin, escapes[i].text_end - escapes[i].text_begin),
                   text.substr(e.text_begin, e.text_end - e.text_begin));
    }
  }
  return 0;
}
