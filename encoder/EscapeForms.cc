#include "encoder/EscapeForms.h"

#include <cstring>

#include "encoder/VectorScan.h"

namespace {

// Two hex digits for every byte value, in lower and in upper case.
struct HexDigitPairs {
  char lower[256][2], upper[256][2];
};
constexpr HexDigitPairs MakeHexDigitPairs() {
  HexDigitPairs pairs{};
  constexpr char kLower[] = "0123456789abcdef", kUpper[] = "0123456789ABCDEF";
  for (int i = 0; i < 256; ++i) {
    pairs.lower[i][0] = kLower[i >> 4];
    pairs.lower[i][1] = kLower[i & 15];
    pairs.upper[i][0] = kUpper[i >> 4];
    pairs.upper[i][1] = kUpper[i & 15];
  }
  return pairs;
}
constexpr HexDigitPairs kHexDigitPairs = MakeHexDigitPairs();

template <size_t N>
char* WriteText(const char (&text)[N], char* out) {
  std::memcpy(out, text, N - 1);
  return out + N - 1;
}

// `value` (at most 0xFFFF) in four hex digits.
char* WriteFourDigits(uint32_t value, const char (*pairs)[2], char* out) {
  std::memcpy(out, pairs[value >> 8], 2);
  std::memcpy(out + 2, pairs[value & 0xFF], 2);
  return out + 4;
}

// `value` in hex without leading zeros.
char* WriteHexDigits(uint32_t value, const char (*pairs)[2], char* out) {
  const int digits = (32 - __builtin_clz(value | 1) + 3) / 4;
  for (int i = digits - 1; i >= 0; --i) *out++ = pairs[(value >> (4 * i)) & 15][1];
  return out;
}

char* WriteDecimalDigits(uint32_t value, char* out) {
  char reversed[10];
  size_t count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = reversed[--count];
  return out;
}

// The escape of `codePoint` (at most U+10FFFF) in `kForm`.
template <EscapeForm kForm>
char* WriteEscape(uint32_t codePoint, char* out) {
  const auto& lower = kHexDigitPairs.lower;
  const auto& upper = kHexDigitPairs.upper;
  if constexpr (kForm == EscapeForm::kJson) {
    if (codePoint > 0xFFFF) {
      out = WriteEscape<kForm>(0xD800 + ((codePoint - 0x10000) >> 10), out);
      return WriteEscape<kForm>(0xDC00 + (codePoint & 0x3FF), out);
    }
    return WriteFourDigits(codePoint, lower, WriteText("\\u", out));
  } else if constexpr (kForm == EscapeForm::kBraced) {
    return WriteText("}", WriteHexDigits(codePoint, lower, WriteText("\\u{", out)));
  } else if constexpr (kForm == EscapeForm::kHtml) {
    return WriteText(";", WriteHexDigits(codePoint, lower, WriteText("&#x", out)));
  } else if constexpr (kForm == EscapeForm::kDecimal) {
    return WriteText(";", WriteDecimalDigits(codePoint, WriteText("&#", out)));
  } else {
    if (codePoint > 0xFFFF) return WriteText("}", WriteHexDigits(codePoint, upper, WriteText("U+{", out)));
    return WriteFourDigits(codePoint, upper, WriteText("U+", out));
  }
}

// EscapeCharacters for one form: runs of ASCII, their first 32 bytes eight
// at a time (most runs between two characters of a language's text are a few
// words) and the rest found by the rounds of a vector path where it has them,
// and runs of characters from U+0080, each in its turn.
template <EscapeForm kForm>
char* EscapeCharactersIn(const VectorRounds* rounds, const unsigned char* bytes, size_t count, bool final,
                         size_t* taken, char* out) {
  size_t i = 0;
  while (i < count) {
    int words = 0;
    uint64_t word;
    while (words < 4 && count - i >= 8 && (std::memcpy(&word, bytes + i, 8), (word & 0x8080808080808080u) == 0)) {
      std::memcpy(out, bytes + i, 8);
      out += 8;
      i += 8;
      ++words;
    }
    if (words == 4 && rounds) {
      const size_t run = rounds->asciiRunLength(bytes + i, count - i);
      std::memcpy(out, bytes + i, run);
      out += run;
      i += run;
    }
    while (i < count && bytes[i] < 0x80) *out++ = static_cast<char>(bytes[i++]);
    while (i < count && bytes[i] >= 0x80) {
      const size_t length = ScannedLength(bytes[i]);
      if (count - i < length) {
        if (!final) {
          *taken = i;
          return out;
        }
        // Not from the scan, which ends every character: each byte as the
        // ISO-8859-1 character that decoding would read it as.
        for (; i < count; ++i) out = WriteEscape<kForm>(bytes[i], out);
        break;
      }
      out = WriteEscape<kForm>(ScannedCodePoint(bytes + i, length), out);
      i += length;
    }
  }
  *taken = i;
  return out;
}

}  // namespace

char* EscapeCharacters(EscapeForm form, const VectorRounds* rounds, const unsigned char* bytes, size_t count,
                       bool final, size_t* taken, char* out) {
  switch (form) {
    case EscapeForm::kJson:
      return EscapeCharactersIn<EscapeForm::kJson>(rounds, bytes, count, final, taken, out);
    case EscapeForm::kBraced:
      return EscapeCharactersIn<EscapeForm::kBraced>(rounds, bytes, count, final, taken, out);
    case EscapeForm::kHtml:
      return EscapeCharactersIn<EscapeForm::kHtml>(rounds, bytes, count, final, taken, out);
    case EscapeForm::kDecimal:
      return EscapeCharactersIn<EscapeForm::kDecimal>(rounds, bytes, count, final, taken, out);
    case EscapeForm::kUnicode:
      return EscapeCharactersIn<EscapeForm::kUnicode>(rounds, bytes, count, final, taken, out);
    case EscapeForm::kNone:
      break;
  }
  *taken = 0;
  return out;
}
