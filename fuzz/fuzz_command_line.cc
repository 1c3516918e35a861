// SplitCommandLine against the reference splitting rules, without and with a
// two-byte code page, and Dequote of every argument against the reference.
// Input: the command-line text (its first word is the program's path).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "SrcLib/uLib/uLib.h"
#include "app/CommandLine.h"
#include "fuzz/FuzzSupport.h"
#include "tests/oracle/Oracle.h"

namespace {

// Lead bytes of code page 932.
bool IsLeadByte932(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The words joined as "[word][word]" for printing.
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += "[" + word + "]";
  return text;
}

void Compare(std::string_view line, LeadBytePredicate product, oracle::LeadBytePredicate reference) {
  const std::vector<std::string> expected = oracle::SplitCommandLine(line, reference);
  const std::vector<std::string> actual = SplitCommandLine(line, product);
  if (expected != actual) fuzz::Mismatch("SplitCommandLine", line, Joined(expected), Joined(actual));
  for (const std::string& argument : actual) {
    fuzz::Require(!argument.empty(), "an empty argument", line, Joined(actual));
    fuzz::Expect("Dequote", argument, oracle::Dequote(argument), Dequote(argument));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line = fuzz::AsText(data, size);
  Compare(line, nullptr, nullptr);
  Compare(line, IsLeadByte932, IsLeadByte932);
  fuzz::Expect("Dequote of the whole line", line, oracle::Dequote(line), Dequote(line));
  return 0;
}
