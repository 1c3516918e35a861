#include "encoder/Utf8.h"

#include <array>
#include <cstring>

namespace {
// "XX " for every byte value, padded to four bytes so that one store writes it.
constexpr std::array<std::array<char, 4>, 256> MakeHexTable() {
  std::array<std::array<char, 4>, 256> table{};
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (int i = 0; i < 256; ++i) table[i] = {kDigits[i >> 4], kDigits[i & 15], ' ', ' '};
  return table;
}
constexpr auto kHexTable = MakeHexTable();
}  // namespace

char* WriteHexBytes(const unsigned char* bytes, size_t count, char* out) {
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(out, kHexTable[bytes[i]].data(), 4);
    out += 3;
  }
  return out;
}

std::string HexBytes(std::string_view bytes) {
  std::string result(bytes.size() * 3 + 1, '\0');
  char* end = WriteHexBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), result.data());
  result.resize(static_cast<size_t>(end - result.data()));
  return result;
}

std::string EncodeCodePoint(int32_t codePoint, bool hexOutput) {
  char bytes[6];
  const std::string_view utf8(bytes, Utf8Bytes(codePoint, bytes));
  return hexOutput ? HexBytes(utf8) : std::string(utf8);
}
