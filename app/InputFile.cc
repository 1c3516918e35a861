#include "app/InputFile.h"

#include <algorithm>

#include "SrcLib/uLib/Failure.h"
#include "SrcLib/uLib/uLib.h"
#include "app/Driver.h"
#include "app/FailureReport.h"
#include "app/LineJoin.h"
#include "platform/Platform.h"

namespace {

// Reads are asked for at least this much when the length is unknown (a pipe).
constexpr size_t kMinReadCapacity = 64 * 1024;

// Gives `text` room for `size` bytes, keeping what it holds.
void Reserve(LoadedText& text, size_t size) {
  void* grown = std::realloc(text.bytes.get(), size);
  if (!grown) FailUnforeseen(kFailureMemory, "Out of memory");
  (void)text.bytes.release();
  text.bytes.reset(static_cast<char*>(grown));
}

[[noreturn]] void FailTooLarge(const std::string& name) { Fail("Filesize to large? (" + name + ")"); }

[[noreturn]] void FailUnreadable(std::string_view kind, std::string_view verb, const std::string& name, int error) {
  FailUnforeseen(kind, FileFailureMessage(verb, PlatformFullPath(name), PlatformErrorText(error)));
}

}  // namespace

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
  // limit. The length measured now only sizes the buffer.
  const size_t limit = kMaxInputFileSize + 1;
  const int64_t length = PlatformFileLength(file);
  size_t capacity = length >= 0 ? std::min<size_t>(static_cast<uint64_t>(length) + 1, limit) : kMinReadCapacity;
  LoadedText text;
  Reserve(text, capacity);
  for (;;) {
    if (text.size == capacity) {
      if (capacity == limit) break;
      capacity = std::min(std::max(capacity * 2, kMinReadCapacity), limit);
      Reserve(text, capacity);
    }
    size_t count = 0;
    if (const int error = PlatformRead(file, text.bytes.get() + text.size, capacity - text.size, &count)) {
      PlatformClose(file);
      FailUnreadable(kFailureRead, "Cannot read", name, error);
    }
    if (count == 0) break;
    text.size += count;
  }
  PlatformClose(file);
  if (text.size > kMaxInputFileSize) FailTooLarge(name);

  text.size = LengthBeforeNul(text.View());
  const size_t joined = JoinedLength(text.View());
  if (joined > capacity) Reserve(text, joined);
  JoinLinesInPlace(text.bytes.get(), text.size, joined);
  text.size = joined;
  return text;
}
