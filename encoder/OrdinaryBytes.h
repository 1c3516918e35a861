// Writing the bytes that are not part of an escape: below 0x80 as they are,
// 0x80-0xFF as the two UTF-8 bytes of that ISO-8859-1 character, or either as
// hex pairs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Every byte's output, padded to eight bytes so that one store writes it,
// with its length: UTF-8 (1 or 2 bytes) or hex ("41 ", "C3 A9 ").
struct OrdinaryForm {
  char bytes[8];
  size_t length;
};

constexpr std::array<OrdinaryForm, 256> MakeOrdinaryForms(bool hex) {
  std::array<OrdinaryForm, 256> table{};
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (int b = 0; b < 256; ++b) {
    // 0xxxxxxx, or 110000xx 10xxxxxx for 0x80-0xFF.
    const int utf8[2] = {b < 0x80 ? b : 0xC0 | (b >> 6), 0x80 | (b & 0x3F)};
    const size_t count = b < 0x80 ? 1 : 2;
    for (size_t i = 0; i < count; ++i) {
      if (hex) {
        table[b].bytes[3 * i] = kDigits[utf8[i] >> 4];
        table[b].bytes[3 * i + 1] = kDigits[utf8[i] & 15];
        table[b].bytes[3 * i + 2] = ' ';
      } else {
        table[b].bytes[i] = static_cast<char>(utf8[i]);
      }
    }
    table[b].length = hex ? 3 * count : count;
  }
  return table;
}

inline constexpr std::array<OrdinaryForm, 256> kOrdinaryUtf8 = MakeOrdinaryForms(false);
inline constexpr std::array<OrdinaryForm, 256> kOrdinaryHex = MakeOrdinaryForms(true);

// Writes the forms of bytes[0..count) to `out` and returns the new end. A
// table look-up rather than a branch, which text with many bytes from 0x80
// would mispredict. Stores up to seven bytes past the end.
inline char* WriteOrdinaryBytes(const unsigned char* bytes, size_t count, bool hexOutput, char* out) {
  const OrdinaryForm* forms = hexOutput ? kOrdinaryHex.data() : kOrdinaryUtf8.data();
  for (size_t i = 0; i < count; ++i) {
    const OrdinaryForm& form = forms[bytes[i]];
    std::memcpy(out, form.bytes, 8);
    out += form.length;
  }
  return out;
}
