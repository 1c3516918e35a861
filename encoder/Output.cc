#include "encoder/Output.h"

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

bool RefusalsIgnored = false;

void WriteEncoded(void*, const char* bytes, size_t count) {
  const int error = PlatformWriteStdout({bytes, count});
  if (error != 0 && !RefusalsIgnored) FailUnforeseen(kFailureWrite, TrimSystemText(PlatformErrorText(error)));
}

quillo_output EncoderOutput{OutputBuffer, kOutputBufferSize, 0, WriteEncoded, nullptr};
}  // namespace

void StartOutput() {
  OutputIsConsole = PlatformStdoutIsConsole();
  RefusalsIgnored = false;
}

int WritePendingOutput() {
  const std::string_view pending(Stdout.begin, static_cast<size_t>(Stdout.pos - Stdout.begin));
  Stdout.pos = Stdout.begin;
  return pending.empty() ? 0 : PlatformWriteStdout(pending);
}

void FlushOut() {
  if (const int error = WritePendingOutput()) FailUnforeseen(kFailureWrite, TrimSystemText(PlatformErrorText(error)));
}

void WriteOut(std::string_view bytes) {
  CopyIntoSink(Stdout, bytes.data(), bytes.size());  // its drain is FlushOut
  EndOutputStatement();
}

void EndOutputStatement() {
  if (OutputIsConsole) FlushOut();
}

quillo_output& StdoutOutput() {
  // The bytes the buffer holds now belong to the encoder, which writes them first.
  EncoderOutput.used = static_cast<size_t>(Stdout.pos - Stdout.begin);
  Stdout.pos = Stdout.begin;
  return EncoderOutput;
}

void IgnoreRefusedOutput() { RefusalsIgnored = true; }
