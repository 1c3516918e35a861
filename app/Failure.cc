#include "SrcLib/uLib/Failure.h"

#include "app/FailureReport.h"
#include "encoder/Output.h"
#include "platform/Platform.h"

void FailUnforeseen(std::string_view kind, std::string_view message) {
  // What standard output still holds goes first; if that is refused too, the
  // failure that brought us here is still the one to report.
  (void)WritePendingOutput();
  // Built without allocating: the failure may be exhausted memory.
  static char buffer[8192];
  const std::string_view report = FormatFailureReport(kind, message, buffer, sizeof buffer);
  (void)PlatformWriteStderr(report);
  PlatformExit(1);
}
