#include "SrcLib/uLib/Failure.h"

#include <string>

#include "app/FailureReport.h"
#include "encoder/Output.h"
#include "platform/Platform.h"

void FailUnforeseen(std::string_view kind, std::string_view message) {
  // What standard output still holds goes first; if that is refused too, the
  // failure that brought us here is still the one to report.
  (void)WritePendingOutput();
  std::string report;
  try {
    report = FormatFailureReport(kind, message);
  } catch (...) {  // no memory left even for the report
    report = "Out of memory\r\nOut of memory.\r\n\r\n";
  }
  (void)PlatformWriteStderr(report);
  PlatformExit(1);
}
