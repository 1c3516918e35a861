// The C interface as a program calls it, against the reference scan:
// quillo_encode into a buffer of the fuzzer's capacity (from 0),
// quillo_encode_to through an output of the fuzzer's capacity (from
// QUILLO_MIN_BUFFER, with bytes of the caller's already in it), and a stream
// in pieces of the fuzzer's sizes, flushed now and then. Every buffer is
// allocated at exactly its capacity, so that AddressSanitizer sees any byte
// written outside it.
// Input: a byte whose bits 0-3 are the options and bits 4-7 the high half of
// the capacity, a byte with its low half, a count n, n piece lengths (used
// in turn, 0 for an empty piece), then the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "encoder/quillo.h"
#include "fuzz/FuzzSupport.h"
#include "tests/oracle/Oracle.h"

namespace {

struct Collected {
  std::string bytes;
  size_t capacity;
};

// An output over a buffer of exactly `capacity` bytes, whose first `used`
// bytes are the caller's own, collecting what it is handed.
quillo_output OutputOver(char* buffer, size_t capacity, size_t used, Collected& collected) {
  return {buffer, capacity, used,
          [](void* context, const char* bytes, size_t count) {
            auto& c = *static_cast<Collected*>(context);
            fuzz::Require(count <= c.capacity, "write() handed more than the buffer holds", "", c.bytes);
            c.bytes.append(bytes, count);
          },
          &collected};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::PiecedInput input;
  if (size < 1 || !fuzz::ReadPiecedInput(data + 1, size - 1, &input)) return 0;
  const unsigned options = data[0] & 0xFu;
  const size_t capacity = static_cast<size_t>(data[0] >> 4) << 8 | input.config;
  const std::string_view text = input.text, lengths = input.lengths;
  const bool hex = options & QUILLO_HEX, join = options & QUILLO_JOIN_SURROGATES;
  const bool lines = options & QUILLO_FILE_LINES, utf8 = options & QUILLO_UTF8;
  const std::string expected =
      oracle::EncodeInput(lines ? oracle::LoadedText(text) : std::string(text), hex, true, join, utf8);

  // Into a caller's buffer: the whole length, and as much as fits.
  {
    const std::unique_ptr<char[]> buffer(capacity > 0 ? new char[capacity] : nullptr);
    const size_t length = quillo_encode(text.data(), text.size(), options, buffer.get(), capacity);
    fuzz::ExpectValue("quillo_encode's length", text, static_cast<int64_t>(expected.size()),
                      static_cast<int64_t>(length));
    const size_t kept = std::min(length, capacity);
    fuzz::Expect("quillo_encode's bytes", text, std::string_view(expected).substr(0, kept),
                 std::string_view(buffer.get(), kept));
  }

  // Through an output whose buffer already holds some bytes of the caller's.
  const size_t outputSize = QUILLO_MIN_BUFFER + capacity;
  const size_t used = capacity % 64;
  const std::string before(used, '*');
  {
    const std::unique_ptr<char[]> buffer(new char[outputSize]);
    std::memcpy(buffer.get(), before.data(), used);
    Collected collected{{}, outputSize};
    quillo_output out = OutputOver(buffer.get(), outputSize, used, collected);
    fuzz::ExpectValue("quillo_encode_to's result", text, 0,
                      quillo_encode_to(text.data(), text.size(), options, &out, nullptr));
    fuzz::Expect("quillo_encode_to's bytes", text, before + expected, collected.bytes);
    fuzz::ExpectValue("out->used after quillo_encode_to", text, 0, static_cast<int64_t>(out.used));
  }

  // A stream, in the fuzzer's pieces: a file's lines are for whole texts only.
  {
    const std::unique_ptr<char[]> buffer(new char[outputSize]);
    std::memcpy(buffer.get(), before.data(), used);
    Collected collected{{}, outputSize};
    quillo_output out = OutputOver(buffer.get(), outputSize, used, collected);
    quillo_stream* stream = quillo_stream_start(options, &out);
    fuzz::Require((stream == nullptr) == lines, "quillo_stream_start takes a file's lines, or refused a stream", text,
                  "");
    if (stream == nullptr) return 0;
    size_t at = 0;
    bool lastWasEmpty = false;
    for (size_t turn = 0; !lengths.empty() && at < text.size(); ++turn) {
      size_t length = std::min<size_t>(static_cast<unsigned char>(lengths[turn % lengths.size()]), text.size() - at);
      if (length == 0 && lastWasEmpty) length = 1;  // empty pieces, but never only those
      lastWasEmpty = length == 0;
      quillo_stream_piece(stream, text.data() + at, length);
      at += length;
      fuzz::Require(out.used <= outputSize, "out->used past the buffer", text, collected.bytes);
      if (turn % 3 == 2) {
        quillo_stream_flush(stream);
        fuzz::Require(out.used == 0, "quillo_stream_flush left bytes in the buffer", text, collected.bytes);
      }
    }
    quillo_stream_piece(stream, text.data() + at, text.size() - at);
    quillo_stream_end(stream);
    fuzz::Expect("the stream's bytes", text, before + expected, collected.bytes);
  }
  return 0;
}
