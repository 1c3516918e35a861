// The loader's NUL cut and line re-joining against the reference steps, and
// the properties of every loaded text: a CR only directly before an LF, an LF
// only directly after a CR, no NUL, CR LF at the end unless empty, and no other
// byte changed. Then the front-to-back join by each way this processor has,
// and the joining a window at a time, as the encoder does it for a mapped
// file: its pieces, and the file encoded from them against the reference scan
// of the loaded text.
// Input: the bytes of a file.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "encoder/LineJoin.h"
#include "tests/JoinedText.h"
#include "encoder/PieceEncoder.h"
#include "fuzz/FuzzSupport.h"
#include "tests/oracle/Oracle.h"

namespace {

std::string WithoutLineEnds(std::string_view text) {
  std::string rest;
  for (char c : text) {
    if (c != '\r' && c != '\n') rest += c;
  }
  return rest;
}

void CheckLoadedText(std::string_view fileBytes, std::string_view loaded) {
  for (size_t i = 0; i < loaded.size(); ++i) {
    fuzz::Require(loaded[i] != '\0', "a NUL in the loaded text", fileBytes, loaded);
    if (loaded[i] == '\r') {
      fuzz::Require(i + 1 < loaded.size() && loaded[i + 1] == '\n', "a CR not followed by LF", fileBytes, loaded);
    }
    if (loaded[i] == '\n') {
      fuzz::Require(i > 0 && loaded[i - 1] == '\r', "an LF not after a CR", fileBytes, loaded);
    }
  }
  fuzz::Require(loaded.empty() || loaded.ends_with("\r\n"), "the loaded text does not end in CR LF", fileBytes,
                loaded);
  const std::string_view beforeNul = fileBytes.substr(0, fileBytes.find('\0'));
  fuzz::Require(WithoutLineEnds(loaded) == WithoutLineEnds(beforeNul), "a byte other than a line end changed",
                fileBytes, loaded);
}

// Reads as a mapped file's are made: each window copied into the walk's own
// memory first.
void CopyWindow(const char* from, size_t count, char* into) { std::memcpy(into, from, count); }
void IgnoreHint(const char*, size_t) {}
constexpr MappedReads kCopiedWindows{CopyWindow, IgnoreHint};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view fileBytes = fuzz::AsText(data, size);
  const std::string expected = oracle::LoadedText(fileBytes);
  CheckLoadedText(fileBytes, expected);

  const std::string joined = JoinLines(fileBytes);
  fuzz::Expect("JoinLines", fileBytes, expected, joined);
  CheckLoadedText(fileBytes, joined);

  const size_t nul = fileBytes.find('\0');
  const size_t length = nul == std::string_view::npos ? size : nul;
  fuzz::ExpectValue("LengthBeforeNul", fileBytes, static_cast<int64_t>(length),
                    static_cast<int64_t>(LengthBeforeNul(fileBytes)));
  const std::string_view text = fileBytes.substr(0, length);
  // Front to back into a buffer of its own, by every way this processor has.
  {
    const std::unique_ptr<char[]> buffer(new char[2 * length + 18]);
    for (const ScanPath path : {ScanPath::kPortable, ScanPath::kSse2, ScanPath::kAvx2, ScanPath::kAvx512,
                                ScanPath::kNeon, ScanPath::kWasmSimd}) {
      if (!ScanPathAvailable(path)) continue;
      const char* end = JoinLinesForward(text.data(), length, buffer.get(), path);
      fuzz::Expect("JoinLinesForward", fileBytes, expected, std::string_view(buffer.get(), end - buffer.get()));
    }
  }

  // A window at a time: small windows (lines longer than the window, CR LF on
  // its edge) sized by the text's own first byte, and the program's own.
  const size_t smallWindow = 1 + (size == 0 ? 0 : data[0] % 64);
  const bool joinSurrogates = size > 1 && data[1] & 1;
  for (const size_t window : {smallWindow, kLineWindow}) {
    fuzz::Expect("LinePieces", fileBytes, expected, JoinPieces(LinePieces(fileBytes, window)));
    // Each window read into the walk's own memory first, as a mapped file's is.
    fuzz::Expect("LinePieces, windows copied", fileBytes, expected,
                 JoinPieces(LinePieces(fileBytes, window, &kCopiedWindows)));
    for (const bool hex : {false, true}) {
      const std::string encoded = fuzz::EncodeThroughSink(
          fileBytes, hex, true, fuzz::kMinSinkSize + 16 * smallWindow,
          [window, smallWindow, joinSurrogates](std::string_view bytes, bool hexOutput, bool acceptEscapes,
                                                OutputSink& sink) {
            // The small windows copied first, the program's own viewed where they lie.
            EncodeFileText(bytes, hexOutput, acceptEscapes, joinSurrogates, sink, window,
                           window == smallWindow ? &kCopiedWindows : nullptr);
          });
      fuzz::Expect("EncodeFileText", fileBytes, oracle::EncodeInput(expected, hex, true, joinSurrogates), encoded);
    }
  }
  return 0;
}
