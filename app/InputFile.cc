#include "app/InputFile.h"

#include <algorithm>

#include "SrcLib/uLib/Failure.h"
#include "SrcLib/uLib/uLib.h"
#include "app/Driver.h"
#include "app/FailureReport.h"
#include "encoder/LineJoin.h"
#include "platform/Platform.h"

namespace {

// Room for the largest file and two bytes more: one read to notice a file
// that is too large, or the CR LF that ends a last line. Memory that is not
// touched costs nothing.
constexpr size_t kTextCapacity = kMaxInputFileSize + 2;

// Texts from this size on (or of a length not known in advance) are read into
// large pages.
constexpr int64_t kLargeText = 1 << 20;

// The most bytes asked of one read.
constexpr size_t kReadPiece = 128 * 1024;

[[noreturn]] void FailTooLarge(const std::string& name) { Fail("Filesize to large? (" + name + ")"); }

[[noreturn]] void FailUnreadable(std::string_view kind, std::string_view verb, const std::string& name, int error) {
  FailUnforeseen(kind, FileFailureMessage(verb, PlatformFullPath(name), PlatformErrorText(error)));
}

// The report for a mapped file cut short, made before its bytes are read: it
// is given from a signal handler, which must not allocate.
std::string CutShortMessage;

[[noreturn]] void FailCutShort() { FailUnforeseen(kFailureRead, CutShortMessage); }

// Memory of our own for a text of up to kTextCapacity bytes; the file is
// closed and the run ends when there is none.
LoadedText ReserveText(PlatformFile file, bool large) {
  LoadedText text;
  text.bytes = std::unique_ptr<const char, TextRelease>(PlatformReserveText(kTextCapacity, large),
                                                        TextRelease{kTextCapacity, false});
  if (!text.bytes) {
    PlatformClose(file);
    FailUnforeseen(kFailureMemory, "Out of memory");
  }
  return text;
}

// Memory that PlatformReserveText gave, which the loader writes.
char* Writable(const LoadedText& text) { return const_cast<char*>(text.bytes.get()); }

// Reads the file to its end, so that pipes and files that grew since the size
// test are read as they are, but never more than one byte past the limit.
// `length`, measured after the open, only chooses the kind of memory.
//
// Each piece is searched for a lone line end or a NUL while it is still in
// the cache. A text without either is its own loaded text once its last line
// has a line end, and goes to the encoder as it is; any other is handed on as
// the file's bytes, which the encoder cuts at the NUL and joins a window at a
// time, as for a mapped file.
LoadedText ReadText(PlatformFile file, const std::string& name, int64_t length) {
  LoadedText text = ReserveText(file, length < 0 || length >= kLargeText);
  char* buffer = Writable(text);
  const size_t limit = kMaxInputFileSize + 1;
  size_t clean = 0;    // bytes known to hold no lone line end and no NUL
  bool joins = false;  // a lone line end or a NUL was found
  for (;;) {
    size_t count = 0;
    if (const int error = PlatformRead(file, buffer + text.size, std::min(kReadPiece, limit - text.size), &count)) {
      PlatformClose(file);
      FailUnreadable(kFailureRead, "Cannot read", name, error);
    }
    text.size += count;
    if (!joins && count > 0) {
      // A CR at the end of what has been read counts as lone until the next
      // piece shows whether an LF follows; the search then starts on it. An
      // LF at the start of a piece follows no CR, or the search would have
      // stopped on that CR.
      clean += FirstLoneLineEndOrNul(buffer + clean, text.size - clean);
      joins = clean < text.size && !(clean + 1 == text.size && buffer[clean] == '\r');
    }
    if (count == 0 || text.size == limit) break;
  }
  PlatformClose(file);
  if (text.size > kMaxInputFileSize) FailTooLarge(name);
  if (!joins && clean == text.size) {
    if (text.size > 0 && buffer[text.size - 1] != '\n') {
      buffer[text.size++] = '\r';
      buffer[text.size++] = '\n';
    }
    return text;
  }
  if (buffer[0] == '\0') text.size = 0;
  text.rawLines = true;
  return text;
}

// How the encoder reads a mapped file: each window from the file, and the
// rest of the mapping mapped at once from a line that it reads in place on.
constexpr MappedReads kMappedFileReads{PlatformCopyMapped, PlatformWillReadMapped};

// The text of a file mapped whole: the mapping itself, whatever its line ends.
// The encoder cuts it at the NUL and joins its lines a window at a time, in a
// buffer that stays in the cache, so nothing is copied whole and memory does
// not grow with the file.
LoadedText MappedText(PlatformFile file, const char* mapped, size_t length) {
  PlatformClose(file);
  LoadedText text;
  text.bytes = std::unique_ptr<const char, TextRelease>(mapped, TextRelease{length, true});
  text.size = mapped[0] == '\0' ? 0 : length;
  text.rawLines = true;
  text.reads = &kMappedFileReads;
  return text;
}

}  // namespace

void TextRelease::operator()(const char* text) const {
  if (mapped) {
    PlatformUnmapFile(text, capacity);
  } else {
    PlatformReleaseText(const_cast<char*>(text), capacity);
  }
}

void CheckInputFileName(const std::string& name) {
  if (name.empty()) Fail("Filename empty?");
  const PlatformEntry entry = PlatformFindEntry(name);
  if (!entry.found || entry.folder) Fail("File missing? (" + name + ")");
}

LoadedText LoadInputFile(const std::string& name) {
  CheckInputFileName(name);
  // A size that cannot be found reads as the largest number.
  if (static_cast<uint64_t>(FileSizeOf(name)) > kMaxInputFileSize) FailTooLarge(name);

  PlatformFile file;
  if (const int error = PlatformOpenForReading(name, &file)) FailUnreadable(kFailureOpen, "Cannot open", name, error);

  // A file within the limit is mapped where the platform can: no copy, and no
  // fresh memory that the system must clear first.
  const int64_t length = PlatformFileLength(file);
  if (length > 0 && static_cast<uint64_t>(length) <= kMaxInputFileSize) {
    if (const char* mapped = PlatformMapFile(file, static_cast<size_t>(length), FailCutShort)) {
      CutShortMessage =
          FileFailureMessage("Cannot read", PlatformFullPath(name), PlatformErrorText(kPlatformErrorFileCutShort));
      return MappedText(file, mapped, static_cast<size_t>(length));
    }
  }
  return ReadText(file, name, length);
}
