#include "app/FailureReport.h"

#include <cstring>

#include "SrcLib/uLib/uLib.h"

std::string_view FormatFailureReport(std::string_view kind, std::string_view message, char* buffer,
                                     size_t capacity) {
  const bool fullStop = message.empty() || message.back() != '.';
  constexpr std::string_view kLineEnd = "\r\n";
  // Room for everything but the message comes first.
  const size_t fixed = kind.size() + 3 * kLineEnd.size() + (fullStop ? 1 : 0);
  if (fixed > capacity) return {};
  message = message.substr(0, capacity - fixed);
  char* out = buffer;
  for (std::string_view piece : {kind, kLineEnd, message, fullStop ? std::string_view(".") : std::string_view(),
                                 kLineEnd, kLineEnd}) {
    if (piece.empty()) continue;
    std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
  }
  return {buffer, static_cast<size_t>(out - buffer)};
}

std::string FileFailureMessage(std::string_view verb, std::string_view fullPath, std::string_view systemText) {
  std::string message(verb);
  message.append(" file \"").append(fullPath).append("\". ").append(TrimSystemText(systemText));
  return message;
}
