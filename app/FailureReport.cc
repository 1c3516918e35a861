#include "app/FailureReport.h"

#include "SrcLib/uLib/uLib.h"

std::string FormatFailureReport(std::string_view kind, std::string_view message) {
  std::string report;
  report.reserve(kind.size() + message.size() + 8);
  report.append(kind).append("\r\n").append(message);
  if (message.empty() || message.back() != '.') report += '.';
  report.append("\r\n\r\n");
  return report;
}

std::string FileFailureMessage(std::string_view verb, std::string_view fullPath, std::string_view systemText) {
  std::string message(verb);
  message.append(" file \"").append(fullPath).append("\". ").append(TrimSystemText(systemText));
  return message;
}
