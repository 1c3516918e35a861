// Loading the text to encode from a file named by an "@" argument.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The largest input file, in bytes.
inline constexpr uint64_t kMaxInputFileSize = 8388608;

// Gives back memory from PlatformReserveText or a mapping from PlatformMapFile.
struct TextRelease {
  size_t capacity = 0;  // or the mapped length
  bool mapped = false;
  void operator()(const char* text) const;
};

struct MappedReads;

// A file's text, in memory of our own or mapped: its loaded text itself, or
// with `rawLines` the file's bytes as they are, to be cut at the first NUL and
// their lines joined as they are encoded (LinePieces); empty when nothing
// comes before the NUL.
struct LoadedText {
  std::unique_ptr<const char, TextRelease> bytes;
  size_t size = 0;
  bool rawLines = false;
  // How the encoder best reads `bytes` (a mapped file's); null to read them
  // where they lie.
  const MappedReads* reads = nullptr;
  std::string_view View() const { return {bytes.get(), size}; }
};

// The checks of an "@" file's name that read nothing: not empty, and an
// existing file that is not a folder. A failed check ends the run with an
// error report (Fail).
void CheckInputFileName(const std::string& name);

// Checks `name` (not empty, an existing file that is not a folder, at most
// kMaxInputFileSize bytes) and reads the file, mapped where the platform
// can. A failed check ends the run with an error report (Fail); a file that
// cannot be opened or read ends it as an unforeseen failure.
LoadedText LoadInputFile(const std::string& name);
