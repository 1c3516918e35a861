#include "app/InputStream.h"

#include <memory>

#include "SrcLib/uLib/Failure.h"
#include "SrcLib/uLib/uLib.h"
#include "app/Driver.h"
#include "app/FailureReport.h"
#include "app/InputFile.h"
#include "encoder/Output.h"
#include "encoder/EncodeInput.h"
#include "encoder/quillo.h"
#include "platform/Platform.h"
#include "state/Flags.h"

namespace {

// The name that stands for standard input.
constexpr std::string_view kStandardInputName = "-";

// The most bytes asked of one read: few system calls, and few enough bytes to
// stay in the cache until they are encoded. A pipe gives at most what it
// holds (PlatformWidenPipes asks for room for more).
constexpr size_t kStreamPiece = 256 * 1024;

PlatformFile StreamFile = 0;
std::string StreamName;

// The report of a failed open or read, naming the file by its full path.
[[noreturn]] void FailStream(std::string_view kind, std::string_view verb, int error) {
  const std::string systemText = PlatformErrorText(error);
  if (StreamName == kStandardInputName) {
    FailUnforeseen(kind, std::string(verb) + " standard input. " + std::string(TrimSystemText(systemText)));
  }
  FailUnforeseen(kind, FileFailureMessage(verb, PlatformFullPath(StreamName), systemText));
}

}  // namespace

void CheckStreamName(const std::string& name) {
  if (name != kStandardInputName) CheckInputFileName(name);
}

void OpenInputStream(const std::string& name) {
  CheckStreamName(name);
  StreamName = name;
  if (name == kStandardInputName) {
    StreamFile = PlatformStandardInput();
  } else if (const int error = PlatformOpenForStreaming(name, &StreamFile)) {
    FailStream(kFailureOpen, "Cannot open", error);
  }
  InputIsStream = true;
}

void EncodeInputStream() {
  const std::unique_ptr<char[]> buffer(new char[kStreamPiece]);
  PlatformWidenPipes(StreamFile);
  // Freed by its end, or by its owner when a failure unwinds past it before
  // the end is through.
  std::unique_ptr<quillo_stream, void (*)(quillo_stream*)> owner(
      quillo_stream_start(EncoderOptions(), &StdoutOutput()), quillo_stream_free);
  quillo_stream* stream = owner.get();
  if (stream == nullptr) FailUnforeseen(kFailureMemory, "Out of memory");
  for (;;) {
    size_t count = 0;
    if (const int error = PlatformRead(StreamFile, buffer.get(), kStreamPiece, &count)) {
      // The text ends where the reads did: what they gave is all written,
      // and the failed read is the failure to report.
      IgnoreRefusedOutput();
      quillo_stream_end(stream);
      (void)owner.release();
      PlatformClose(StreamFile);
      FailStream(kFailureRead, "Cannot read", error);
    }
    if (count == 0) break;
    quillo_stream_piece(stream, buffer.get(), count);
    // Whoever reads the output sees each piece as soon as it is decided.
    quillo_stream_flush(stream);
  }
  quillo_stream_end(stream);
  (void)owner.release();
  PlatformClose(StreamFile);
}
