#include "app/LineJoin.h"

#include <cstring>

namespace {
inline bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
}  // namespace

size_t LengthBeforeNul(std::string_view text) {
  const void* nul = std::memchr(text.data(), '\0', text.size());
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - text.data()) : text.size();
}

size_t JoinedLength(std::string_view text) {
  // Every line end becomes two bytes: a lone CR or LF grows by one, CR LF stays.
  size_t length = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      } else {
        ++length;
      }
    } else if (text[i] == '\n') {
      ++length;
    }
  }
  if (!text.empty() && !IsLineEnd(text.back())) length += 2;  // the last line's own CR LF
  return length;
}

void JoinLinesInPlace(char* buffer, size_t length, size_t joinedLength) {
  // Filled from the back: every byte moves up by the growth of the text before
  // it, so nothing is overwritten before it is read. Where the two ends meet,
  // the rest is already in place.
  size_t from = length;
  size_t to = joinedLength;
  auto putLineEnd = [&] {
    buffer[--to] = '\n';
    buffer[--to] = '\r';
  };
  if (from > 0 && !IsLineEnd(buffer[from - 1])) putLineEnd();
  while (from > 0 && from != to) {
    const char last = buffer[from - 1];
    if (last == '\n') {
      --from;
      if (from > 0 && buffer[from - 1] == '\r') --from;  // CR LF is one line end
      putLineEnd();
    } else if (last == '\r') {
      --from;
      putLineEnd();
    } else {
      size_t start = from - 1;
      while (start > 0 && !IsLineEnd(buffer[start - 1])) --start;
      const size_t run = from - start;
      to -= run;
      std::memmove(buffer + to, buffer + start, run);
      from = start;
    }
  }
}

std::string JoinLines(std::string_view raw) {
  const std::string_view text = raw.substr(0, LengthBeforeNul(raw));
  const size_t joined = JoinedLength(text);
  std::string result(joined, '\0');
  std::memcpy(result.data(), text.data(), text.size());
  JoinLinesInPlace(result.data(), text.size(), joined);
  return result;
}
