// A text without '\', 'U' and '&' holds no escape: its output is its
// ISO-8859-1 to UTF-8 conversion. With escapes switched off, every text gives
// that conversion.
// Input: one configuration byte (buffer size), then the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "tests/oracle/Oracle.h"

namespace {

// Bytes below 0x80 as they are, 0x80-0xFF as 110000xx 10xxxxxx.
std::string Latin1ToUtf8(std::string_view text) {
  std::string utf8;
  for (unsigned char c : text) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t buffer = fuzz::kMinSinkSize + data[0];
  const std::string_view text = fuzz::AsText(data + 1, size - 1);

  std::string plain;
  for (char c : text) {
    if (c != '\\' && c != 'U' && c != '&') plain += c;
  }
  const std::string plainUtf8 = Latin1ToUtf8(plain);
  const std::string textUtf8 = Latin1ToUtf8(text);
  // Every path: each has its own way with the bytes from 0x80.
  for (const fuzz::NamedPath& path : fuzz::kScanPaths) {
    if (!ScanPathAvailable(path.path)) continue;
    fuzz::ExpectOfPath(path, "text without escape characters is not its ISO-8859-1 conversion", plain, plainUtf8,
                       fuzz::EncodeThroughSink(plain, false, true, buffer, path.encode));
    fuzz::ExpectOfPath(path, "text without escape characters, hex mode", plain, oracle::HexBytes(plainUtf8),
                       fuzz::EncodeThroughSink(plain, true, true, buffer, path.encode));
    fuzz::ExpectOfPath(path, "escapes switched off: not the ISO-8859-1 conversion", text, textUtf8,
                       fuzz::EncodeThroughSink(text, false, false, buffer, path.encode));
    fuzz::ExpectOfPath(path, "escapes switched off, hex mode", text, oracle::HexBytes(textUtf8),
                       fuzz::EncodeThroughSink(text, true, false, buffer, path.encode));
  }
  return 0;
}
