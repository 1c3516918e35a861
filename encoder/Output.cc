#include "encoder/Output.h"

#include <algorithm>
#include <cstring>

#include "SrcLib/uLib/Failure.h"
#include "SrcLib/uLib/uLib.h"
#include "platform/Platform.h"

namespace {
// Large enough that an 8 MiB output takes a few hundred writes, small enough to
// stay in the cache while it is refilled.
constexpr size_t kOutputBufferSize = 64 * 1024;
char OutputBuffer[kOutputBufferSize];
bool OutputIsConsole = false;

void DrainToStdout(OutputSink&) { FlushOut(); }

OutputSink Stdout{OutputBuffer, OutputBuffer, OutputBuffer + kOutputBufferSize, DrainToStdout, nullptr};
}  // namespace

void StartOutput() { OutputIsConsole = PlatformStdoutIsConsole(); }

int WritePendingOutput() {
  const std::string_view pending(Stdout.begin, static_cast<size_t>(Stdout.pos - Stdout.begin));
  Stdout.pos = Stdout.begin;
  return pending.empty() ? 0 : PlatformWriteStdout(pending);
}

void FlushOut() {
  if (const int error = WritePendingOutput()) FailUnforeseen(kFailureWrite, TrimSystemText(PlatformErrorText(error)));
}

void WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    if (Stdout.pos == Stdout.end) FlushOut();
    const size_t chunk = std::min(bytes.size(), static_cast<size_t>(Stdout.end - Stdout.pos));
    std::memcpy(Stdout.pos, bytes.data(), chunk);
    Stdout.pos += chunk;
    bytes.remove_prefix(chunk);
  }
  EndOutputStatement();
}

void EndOutputStatement() {
  if (OutputIsConsole) FlushOut();
}

OutputSink& StdoutSink() { return Stdout; }
