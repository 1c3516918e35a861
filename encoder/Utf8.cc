#include "encoder/Utf8.h"

#include <cstring>

char* WriteHexBytes(const unsigned char* bytes, size_t count, char* out) {
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(out, kHexPairs.pair[bytes[i]], 4);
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
