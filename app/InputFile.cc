#include "app/InputFile.h"

#include "SrcLib/uLib/Failure.h"
#include "SrcLib/uLib/uLib.h"
#include "app/Driver.h"
#include "app/FailureReport.h"
#include "app/LineJoin.h"
#include "platform/Platform.h"

namespace {

// Room for the largest text: a file at the limit whose every byte is a lone
// line end doubles; one byte more than the limit is read to notice a file
// that is too large. Memory that is not touched costs nothing.
constexpr size_t kTextCapacity = 2 * kMaxInputFileSize + 2;

// Texts from this size on (or of a length not known in advance) are read into
// large pages.
constexpr int64_t kLargeText = 1 << 20;

[[noreturn]] void FailTooLarge(const std::string& name) { Fail("Filesize to large? (" + name + ")"); }

[[noreturn]] void FailUnreadable(std::string_view kind, std::string_view verb, const std::string& name, int error) {
  FailUnforeseen(kind, FileFailureMessage(verb, PlatformFullPath(name), PlatformErrorText(error)));
}

}  // namespace

void TextRelease::operator()(char* text) const { PlatformReleaseText(text, capacity); }

LoadedText LoadInputFile(const std::string& name) {
  if (name.empty()) Fail("Filename empty?");
  const PlatformEntry entry = PlatformFindEntry(name);
  if (!entry.found || entry.folder) Fail("File missing? (" + name + ")");
  // A size that cannot be found reads as the largest number.
  if (static_cast<uint64_t>(FileSizeOf(name)) > kMaxInputFileSize) FailTooLarge(name);

  PlatformFile file;
  if (const int error = PlatformOpenForReading(name, &file)) FailUnreadable(kFailureOpen, "Cannot open", name, error);

  // Read to the end of the file, so that pipes and files that grew since the
  // size test are read as they are, but never more than one byte past the
  // limit. The length measured now only chooses the kind of memory.
  const int64_t length = PlatformFileLength(file);
  LoadedText text;
  text.bytes = std::unique_ptr<char, TextRelease>(
      PlatformReserveText(kTextCapacity, length < 0 || length >= kLargeText), TextRelease{kTextCapacity});
  if (!text.bytes) {
    PlatformClose(file);
    FailUnforeseen(kFailureMemory, "Out of memory");
  }
  const size_t limit = kMaxInputFileSize + 1;
  for (;;) {
    size_t count = 0;
    if (const int error = PlatformRead(file, text.bytes.get() + text.size, limit - text.size, &count)) {
      PlatformClose(file);
      FailUnreadable(kFailureRead, "Cannot read", name, error);
    }
    text.size += count;
    if (count == 0 || text.size == limit) break;
  }
  PlatformClose(file);
  if (text.size > kMaxInputFileSize) FailTooLarge(name);

  text.size = LengthBeforeNul(text.View());
  const size_t joined = JoinedLength(text.View());
  JoinLinesInPlace(text.bytes.get(), text.size, joined);
  text.size = joined;
  return text;
}
