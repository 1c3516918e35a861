#include "app/CommandLine.h"

namespace {

// Reads the word that starts at `at` (after separators and skipped quote
// pairs) into `word`; returns the position after it.
size_t ReadWord(std::string_view line, size_t at, LeadBytePredicate isLeadByte, std::string* word) {
  auto separator = [&](size_t i) { return static_cast<unsigned char>(line[i]) <= 0x20; };
  // Steps over one character: two bytes for a lead byte with a byte after it.
  auto step = [&](size_t i) {
    return isLeadByte && isLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size() ? 2 : 1;
  };
  for (;;) {
    while (at < line.size() && separator(at)) ++at;
    if (at + 1 < line.size() && line[at] == '"' && line[at + 1] == '"') {
      at += 2;
    } else {
      break;
    }
  }
  word->clear();
  while (at < line.size() && !separator(at)) {
    if (line[at] == '"') {
      ++at;
      while (at < line.size() && line[at] != '"') {
        const size_t length = step(at);
        word->append(line.substr(at, length));
        at += length;
      }
      if (at < line.size()) ++at;  // the closing quote
    } else {
      const size_t length = step(at);
      word->append(line.substr(at, length));
      at += length;
    }
  }
  return at;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine, LeadBytePredicate isLeadByte) {
  commandLine = commandLine.substr(0, commandLine.find('\0'));
  std::vector<std::string> arguments;
  std::string word;
  size_t at = ReadWord(commandLine, 0, isLeadByte, &word);  // the program's own path
  for (;;) {
    at = ReadWord(commandLine, at, isLeadByte, &word);
    if (word.empty()) break;
    arguments.push_back(word);
  }
  return arguments;
}
