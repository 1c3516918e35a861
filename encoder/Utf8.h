// UTF-8 of code points, and the hex pairs of bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the UTF-8 bytes of `codePoint` (1 to 0x7FFFFFFF, or an ISO-8859-1
// byte 0x80-0xFF) to `out` and returns how many (1 to 6). Values from 0x200000
// take the five- and six-byte forms of the original 31-bit UTF-8; surrogates and
// values above 0x10FFFF are encoded like their neighbours.
inline size_t Utf8Bytes(int32_t codePoint, char out[6]) {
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

// "XX " for every byte value, padded to four bytes so that one store writes
// it: the one table of hex pairs.
struct HexPairTable {
  char pair[256][4];
};
constexpr HexPairTable MakeHexPairTable() {
  HexPairTable table{};
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (int i = 0; i < 256; ++i) {
    table.pair[i][0] = kDigits[i >> 4];
    table.pair[i][1] = kDigits[i & 15];
    table.pair[i][2] = ' ';
    table.pair[i][3] = ' ';
  }
  return table;
}
inline constexpr HexPairTable kHexPairs = MakeHexPairTable();

// Writes each byte of bytes[0..count) as two upper-case hex digits and a
// blank to `out` (3 * count bytes) and returns the end. May store one byte
// past the end.
char* WriteHexBytes(const unsigned char* bytes, size_t count, char* out);
