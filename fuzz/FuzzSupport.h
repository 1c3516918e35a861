// Helpers shared by the fuzz targets: running the encoder through a sink of a
// chosen size, and reporting a mismatch with its input as hex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "encoder/OutputSink.h"
#include "encoder/Scanner.h"
#include "encoder/SurrogatePairs.h"
#include "tests/WholeText.h"

namespace fuzz {

// The smallest buffer an OutputSink may have: the targets test from exactly
// this size up.
inline constexpr size_t kMinSinkSize = kMaxPieceSize;

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// "5C 75 7B" for the bytes \u{.
inline std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char c : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
  }
  return text;
}

// Prints what disagreed, with the input as hex, and aborts so that libFuzzer
// (or the replay) stops on it.
[[noreturn]] inline void Mismatch(const char* what, std::string_view input, std::string_view expected,
                                  std::string_view actual) {
  std::fprintf(stderr,
               "\n*** MISMATCH: %s\n"
               "input    (%zu bytes): %s\n"
               "expected (%zu bytes): %s\n"
               "actual   (%zu bytes): %s\n",
               what, input.size(), ToHex(input).c_str(), expected.size(), ToHex(expected).c_str(), actual.size(),
               ToHex(actual).c_str());
  std::abort();
}

inline void Expect(const char* what, std::string_view input, std::string_view expected, std::string_view actual) {
  if (expected != actual) Mismatch(what, input, expected, actual);
}

inline void ExpectValue(const char* what, std::string_view input, int64_t expected, int64_t actual) {
  if (expected != actual) Mismatch(what, input, std::to_string(expected), std::to_string(actual));
}

// A property of one output that must hold; `input` is printed when it fails.
inline void Require(bool holds, const char* what, std::string_view input, std::string_view output) {
  if (!holds) Mismatch(what, input, "(property)", output);
}

// Encodes `text` with `encode` (the product's EncodeText unless told otherwise)
// through a sink of exactly `bufferSize` bytes allocated on its own, so that AddressSanitizer sees a store past its end, and collects what
// every drain hands on. Checks at every drain that the encoder kept its write
// position inside the buffer.
using Encoder = void (*)(std::string_view text, bool hexOutput, bool acceptEscapes, OutputSink& sink);

template <typename EncodeCall = Encoder>
inline std::string EncodeThroughSink(std::string_view text, bool hexOutput, bool acceptEscapes, size_t bufferSize,
                                     EncodeCall encode = EncodeText) {
  struct Collected {
    std::string bytes;
    std::string_view input;
  } collected{{}, text};
  const std::unique_ptr<char[]> buffer(new char[bufferSize]);
  auto collect = [](OutputSink& sink) {
    auto* into = static_cast<Collected*>(sink.context);
    Require(sink.begin <= sink.pos && sink.pos <= sink.end, "sink position outside its buffer", into->input,
            into->bytes);
    into->bytes.append(sink.begin, sink.pos);
    sink.pos = sink.begin;
  };
  OutputSink sink{buffer.get(), buffer.get(), buffer.get() + bufferSize, collect, &collected};
  encode(text, hexOutput, acceptEscapes, sink);
  collect(sink);
  return collected.bytes;
}

// An input laid out as a configuration byte, a count n, n piece lengths and
// then the text (the count cut to what the input holds). False for an input
// too short to hold the first two.
struct PiecedInput {
  uint8_t config;
  std::string_view lengths;
  std::string_view text;
};
inline bool ReadPiecedInput(const uint8_t* data, size_t size, PiecedInput* input) {
  if (size < 2) return false;
  const size_t count = data[1] < size - 2 ? data[1] : size - 2;
  *input = {data[0], AsText(data + 2, count), AsText(data + 2 + count, size - 2 - count)};
  return true;
}

// A sink over buffer[0, size) whose drains append what it holds to `into`,
// checking each time that the encoder kept its write position inside it.
inline OutputSink SinkCollectingInto(std::string& into, char* buffer, size_t size) {
  return {buffer, buffer, buffer + size,
          [](OutputSink& sink) {
            auto* collected = static_cast<std::string*>(sink.context);
            Require(sink.begin <= sink.pos && sink.pos <= sink.end, "sink position outside its buffer", "", *collected);
            collected->append(sink.begin, sink.pos);
            sink.pos = sink.begin;
          },
          &into};
}

// Each path of the encoder alone (EncodeBy, and EncodeJoiningBy with
// surrogate pairs joined), with its name; a target runs those that
// ScanPathAvailable allows.
struct NamedPath {
  ScanPath path;
  Encoder encode;
  Encoder encodeJoining;
  const char* name;
};
inline constexpr NamedPath kScanPaths[] = {
    {ScanPath::kPortable, EncodeBy<ScanPath::kPortable>, EncodeJoiningBy<ScanPath::kPortable>, "portable path"},
    {ScanPath::kSse2, EncodeBy<ScanPath::kSse2>, EncodeJoiningBy<ScanPath::kSse2>, "SSE2 path"},
    {ScanPath::kAvx2, EncodeBy<ScanPath::kAvx2>, EncodeJoiningBy<ScanPath::kAvx2>, "AVX2 path"},
    {ScanPath::kAvx512, EncodeBy<ScanPath::kAvx512>, EncodeJoiningBy<ScanPath::kAvx512>, "AVX-512 path"},
    {ScanPath::kNeon, EncodeBy<ScanPath::kNeon>, EncodeJoiningBy<ScanPath::kNeon>, "NEON path"},
};

// Expect() for the output of one path: the message names it.
inline void ExpectOfPath(const NamedPath& path, const char* what, std::string_view input, std::string_view expected,
                         std::string_view actual) {
  if (expected != actual) Mismatch((std::string(path.name) + ": " + what).c_str(), input, expected, actual);
}

}  // namespace fuzz
