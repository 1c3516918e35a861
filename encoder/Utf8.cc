#include "encoder/Utf8.h"

#include <array>
#include <cstring>

size_t Utf8Bytes(int32_t codePoint, char out[6]) {
  const uint32_t v = static_cast<uint32_t>(codePoint);
  auto tail = [&](int shift) { return static_cast<char>(0x80 | ((v >> shift) & 0x3F)); };
  if (codePoint < 0x80) {  // 0xxxxxxx
    out[0] = static_cast<char>(v);
    return 1;
  }
  if (codePoint < 0x800) {  // 110xxxxx 10xxxxxx
    out[0] = static_cast<char>(0xC0 | (v >> 6));
    out[1] = tail(0);
    return 2;
  }
  if (codePoint < 0x10000) {  // 1110xxxx 10xxxxxx 10xxxxxx
    out[0] = static_cast<char>(0xE0 | (v >> 12));
    out[1] = tail(6);
    out[2] = tail(0);
    return 3;
  }
  if (codePoint < 0x200000) {  // 11110xxx 10xxxxxx 10xxxxxx 10xxxxxx
    out[0] = static_cast<char>(0xF0 | (v >> 18));
    out[1] = tail(12);
    out[2] = tail(6);
    out[3] = tail(0);
    return 4;
  }
  // Dropping the bits above bit 20 here would turn 0x200000 into an overlong
  // NUL, so larger values keep all their bits in the longer forms.
  if (codePoint < 0x4000000) {  // 111110xx then four 10xxxxxx
    out[0] = static_cast<char>(0xF8 | (v >> 24));
    out[1] = tail(18);
    out[2] = tail(12);
    out[3] = tail(6);
    out[4] = tail(0);
    return 5;
  }
  out[0] = static_cast<char>(0xFC | ((v >> 30) & 0x01));  // 1111110x then five 10xxxxxx
  out[1] = tail(24);
  out[2] = tail(18);
  out[3] = tail(12);
  out[4] = tail(6);
  out[5] = tail(0);
  return 6;
}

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
