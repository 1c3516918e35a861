/*
 * Reference versions of several text rules, each worked one step at a time on positions counted
 * from 1: a byte search with an optional upper-case comparison, the hex and decimal number rules,
 * UTF-8 encoding of code points up to six bytes, the escape scan and its reverse, command-line
 * splitting and file loading. EncodeInput is the centre. It finds escape prefixes, locates closers
 * with FindCharFrom, and turns a decimal reference into hex text with DecimalBody so that one
 * HexToInt test judges every form; it then writes code points through EncodeCodePoint. EscapeText
 * runs EncodeInput only to learn where accepted escapes begin, then walks the text again itself.
 * No state outlives a call.
 */
#include "tests/oracle/Oracle.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace oracle {

namespace {

// The byte at position p (from 1) of `text`.
unsigned char At(std::string_view text, int64_t p) { return static_cast<unsigned char>(text[static_cast<size_t>(p - 1)]); }

// The characters from position `from` to position `to` (both from 1, both
// included); empty when `to` lies before `from`.
std::string Characters(std::string_view text, int64_t from, int64_t to) {
  // Callers keep every position from `from` to `to` within 1..size, since At indexes without a
  // check.
  std::string result;
  for (int64_t p = from; p <= to; ++p) result += static_cast<char>(At(text, p));
  return result;
}

// Gives 0-15 for a hex digit of either case and -1 otherwise; HexValue takes -1 as a refusal.
int HexDigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsDecimalDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Bits `low` to `high` (counted from 0, the least significant) of `value`.
uint32_t Bits(uint32_t value, int low, int high) {
  // The mask needs a count below 32, and the calls in EncodeCodePoint take at most seven bits.
  // Example: Bits(0x263A, 12, 15) shifts to 0x2 and keeps four bits, giving 2.
  const int count = high - low + 1;
  return (value >> low) & ((uint32_t{1} << count) - 1);
}

}  // namespace

// --- Character search -------------------------------------------------------

unsigned char UpperCase(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
  // Code-page letters move down by 0x20 like ASCII, so 0xE9 becomes 0xC9; 0xF7 lies inside the
  // range but keeps its value.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<unsigned char>(c - 0x10);
  if (c == 0xFF) return 0x9F;
  return c;
}

int32_t FindChar(std::string_view text, char c, int32_t start) {
  // The check comes before the size test, so even an empty text throws for start 0.
  if (start < 1) throw std::invalid_argument("Assertion failure");
  const int64_t n = static_cast<int64_t>(text.size());
  // A start past the end reads nothing and finds nothing.
  if (n == 0 || start > n) return 0;
  for (int64_t p = start; p <= n; ++p) {
    if (At(text, p) == static_cast<unsigned char>(c)) return static_cast<int32_t>(p);
  }
  return 0;
}

int32_t FindCharNoCase(std::string_view text, char c, int32_t start) {
  const int64_t n = static_cast<int64_t>(text.size());
  // Unlike FindChar, the empty and past-the-end tests come before the start is raised to 1, so an
  // empty text with start 0 gives 0 instead of an error.
  if (n == 0 || start > n) return 0;
  if (start < 1) start = 1;
  // Both sides go through UpperCase, so 'y' finds 'Y', and 0xFF finds 0x9F because 0xFF maps onto
  // it.
  const unsigned char wanted = UpperCase(static_cast<unsigned char>(c));
  for (int64_t p = start; p <= n; ++p) {
    if (UpperCase(At(text, p)) == wanted) return static_cast<int32_t>(p);
  }
  return 0;
}

int32_t FindCharFrom(char c, std::string_view text, bool noCase, int32_t start) {
  // The character comes before the text here, but after it in the two searches.
  return noCase ? FindCharNoCase(text, c, start) : FindChar(text, c, start);
}

// --- Numbers ----------------------------------------------------------------

std::optional<uint32_t> HexValue(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // Every byte is checked before any is accumulated, so a stray character anywhere refuses the
  // text.
  for (unsigned char c : text) {
    if (HexDigitValue(c) < 0) return std::nullopt;
  }
  // Leading zeros keep the value at 0 and never count against the limit, so "00000000FFFFFFFF"
  // gives 0xFFFFFFFF. "100000000" reaches 0x10000000 after eight digits and is refused at the
  // ninth. "0FFFFFFF0" stops at exactly 0x0FFFFFFF, passes, and ends as 0xFFFFFFF0.
  uint32_t value = 0;
  for (unsigned char c : text) {
    if (value > 0x0FFFFFFFu) return std::nullopt;  // the next step would reach 2^32
    value = value * 16 + static_cast<uint32_t>(HexDigitValue(c));
  }
  return value;
}

int32_t HexToInt(std::string_view text) {
  const std::optional<uint32_t> value = HexValue(text);
  // Values from 0x80000000 turn negative, so -1 stands both for "FFFFFFFF" and for a refused text;
  // only HexValue tells them apart.
  return value ? static_cast<int32_t>(*value) : -1;
}

int32_t DecimalRule(std::string_view text) {
  // Only the space counts as a blank here. A tab falls through to the digit test and refuses the
  // text.
  size_t i = 0;
  // 1. Leading blanks (0x20 only).
  while (i < text.size() && text[i] == ' ') ++i;
  // 2. One optional sign.
  bool negative = false;
  // At most one sign is taken. In "+-65" the second sign reaches the digit loop and refuses the
  // text, and a blank after the sign is refused the same way.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::string_view rest = text.substr(i);
  uint32_t bits;
  // 3. Hex digits after "$", "x", "X", "0x" or "0X".
  size_t markLength = 0;
  // A lone "0" before other digits is no mark, so "0065" stays decimal; the one-character marks
  // are tested first.
  if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
    markLength = 1;
  } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    markLength = 2;
  }
  if (markLength > 0) {
    const std::optional<uint32_t> value = HexValue(rest.substr(markLength));
    // An empty or invalid hex part, as in "$" or "0x", gives 0, the same result as a valid "0".
    if (!value) return 0;
    bits = *value;
  } else {
    // 4. Decimal digits, at least one.
    if (rest.empty()) return 0;
    int64_t value = 0;
    for (unsigned char c : rest) {
      if (!IsDecimalDigit(c)) return 0;
      // A value of at most 214748364 before the multiply keeps the result below 2147483650, and
      // the range tests below settle the rest. "21474836470" reaches 2147483647 after ten digits
      // and is refused at the eleventh.
      if (value > 214748364) return 0;
      value = value * 10 + (c - '0');
    }
    // The negative side allows one more, so "-2147483648" ends as INT32_MIN, while "2147483648"
    // without a sign gives 0.
    if (!negative && value > 2147483647) return 0;
    if (negative && value > 2147483648) return 0;
    bits = static_cast<uint32_t>(value);
  }
  // 5. A "-" negates the 32-bit result.
  if (negative) bits = 0u - bits;
  return static_cast<int32_t>(bits);
}

std::string DecimalBody(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Digits come out least significant first and are reversed at the end, and the size test pads
  // the result to four. Example: 65 is 0x41, giving "1", "4", "0", "0" and so "0041". An invalid
  // text gives 0 and so "0000", and 65536 gives the five digits "10000".
  uint32_t value = static_cast<uint32_t>(DecimalRule(text));
  std::string reversed;
  while (value != 0 || reversed.size() < 4) {
    reversed += kDigits[value % 16];
    value /= 16;
  }
  return std::string(reversed.rbegin(), reversed.rend());
}

// --- Encoding ---------------------------------------------------------------

std::string HexBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string result;
  // Every byte, the last one included, ends with a blank, so n bytes give 3n characters.
  for (unsigned char b : bytes) {
    result += kDigits[b / 16];
    result += kDigits[b % 16];
    result += ' ';
  }
  return result;
}

std::string EncodeCodePoint(int32_t codePoint, bool hexOutput) {
  const uint32_t v = static_cast<uint32_t>(codePoint);
  std::string bytes;
  auto put = [&](uint32_t byte) { bytes += static_cast<char>(byte); };
  // Each branch puts the length marker in the lead byte and six bits in every following byte,
  // which lies in 0x80-0xBF. Example for 0xE9: bits 6-10 are 3, giving C3, and bits 0-5 are 0x29,
  // giving A9.
  if (codePoint < 0x80) {
    put(Bits(v, 0, 6));
  } else if (codePoint <= 0x7FF) {
    put(0xC0 + Bits(v, 6, 10));
    put(0x80 + Bits(v, 0, 5));
  } else if (codePoint <= 0xFFFF) {
    // Example for 0x263A: bits 12-15 give E2, bits 6-11 are 0x18 and give 98, and bits 0-5 are
    // 0x3A and give BA, so the result is E2 98 BA.
    put(0xE0 + Bits(v, 12, 15));
    put(0x80 + Bits(v, 6, 11));
    put(0x80 + Bits(v, 0, 5));
  } else if (codePoint <= 0x1FFFFF) {
    // No range check applies: 0x110000, above U+10FFFF, still becomes F4 90 80 80.
    put(0xF0 + Bits(v, 18, 20));
    put(0x80 + Bits(v, 12, 17));
    put(0x80 + Bits(v, 6, 11));
    put(0x80 + Bits(v, 0, 5));
  } else if (codePoint <= 0x3FFFFFF) {
    // Five bytes, so that no bit above bit 20 is lost.
    put(0xF8 + Bits(v, 24, 25));
    // For 0x200000 the lead byte is F8 because bits 24-25 are 0. This byte takes bits 18-23, which
    // are 8, giving 88, and the last three bytes are 80.
    put(0x80 + Bits(v, 18, 23));
    put(0x80 + Bits(v, 12, 17));
    put(0x80 + Bits(v, 6, 11));
    put(0x80 + Bits(v, 0, 5));
  } else {
    // Six bytes, up to 0x7FFFFFFF.
    put(0xFC + Bits(v, 30, 30));
    // Bit 30 went into the lead byte and bit 31 is not written, so the largest value, 0x7FFFFFFF,
    // gives FD BF BF BF BF BF.
    put(0x80 + Bits(v, 24, 29));
    put(0x80 + Bits(v, 18, 23));
    put(0x80 + Bits(v, 12, 17));
    put(0x80 + Bits(v, 6, 11));
    put(0x80 + Bits(v, 0, 5));
  }
  return hexOutput ? HexBytes(bytes) : bytes;
}

namespace {

// The length of the well-formed UTF-8 sequence that begins at position p, or
// 0: its bits decoded, then its value checked against the least value of its
// length, the surrogates and U+10FFFF.
int64_t WellFormedAt(std::string_view text, int64_t p) {
  // Callers pass the position (from 1) of a byte from 0x80.
  const int64_t n = static_cast<int64_t>(text.size());
  const unsigned char b = At(text, p);
  int64_t length;
  uint32_t v;
  // The masks accept lead bytes 110xxxxx, 1110xxxx and 11110xxx. Continuation bytes and F8-FF
  // start no sequence.
  if ((b & 0xE0) == 0xC0) {
    length = 2;
    v = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    length = 3;
    v = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    length = 4;
    v = b & 0x07;
  } else {
    return 0;
  }
  // The whole sequence must fit, so its last byte, at p + length - 1, may not lie past the end.
  if (p + length - 1 > n) return 0;
  for (int64_t k = 1; k < length; ++k) {
    const unsigned char c = At(text, p + k);
    if ((c & 0xC0) != 0x80) return 0;
    v = v << 6 | (c & 0x3F);
  }
  constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  // The least values refuse overlong forms, so C0 80, which decodes to 0, fails. ED A0 80 (0xD800,
  // a surrogate) and F4 90 80 80 (0x110000) fail too, while F4 8F BF BF (0x10FFFF) passes. kLeast
  // is read only at 2, 3 or 4.
  if (v < kLeast[length] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string EncodeInput(std::string_view text, bool hexOutput, bool utf8Output, bool joinSurrogates,
                        bool utf8Text, std::vector<size_t>* acceptedAt) {
  std::string output;
  // With joinSurrogates, an accepted high surrogate waits here until the next
  // piece shows whether an accepted low surrogate follows it at once.
  std::optional<int32_t> waitingHigh;
  auto flushHigh = [&] {
    if (waitingHigh) output += EncodeCodePoint(*waitingHigh, hexOutput);
    waitingHigh.reset();
  };
  auto writeEscape = [&](int32_t v) {
    if (waitingHigh && v >= 0xDC00 && v <= 0xDFFF) {
      output += EncodeCodePoint(0x10000 + (*waitingHigh - 0xD800) * 0x400 + (v - 0xDC00), hexOutput);
      waitingHigh.reset();
      return;
    }
    flushHigh();
    // Without joinSurrogates a high surrogate is written at once, as the three bytes of its own
    // value.
    if (joinSurrogates && v >= 0xD800 && v <= 0xDBFF) {
      waitingHigh = v;
    } else {
      output += EncodeCodePoint(v, hexOutput);
    }
  };
  // 1.
  const int64_t n = static_cast<int64_t>(text.size());
  // The loop below reads position 1 before it tests for the end, so an empty text must leave here.
  if (n == 0) return output;
  // 2.
  int64_t p = 1;
  // Each pass moves p forward: past a whole accepted escape, past one UTF-8 sequence, or by one
  // byte.
  for (;;) {
    bool accepted = false;
    // 3. A candidate prefix needs two more characters after it.
    if (p <= n - 3) {
      // The comparison is exact, so "u+" and "\U" are not prefixes.
      const std::string candidate = Characters(text, p, p + 1);
      // 4.
      if (candidate == "U+" || candidate == "\\u" || candidate == "\\x" || candidate == "&#") {
        // 5. Reading the escape.
        bool closed = true;
        std::string body;
        int64_t end = 0;
        if (candidate == "&#") {
          const int32_t q = FindCharFrom(';', text, true, static_cast<int32_t>(p + 2));
          if (q == 0) {
            closed = false;
          } else {
            // Only an 'x' or 'X' right after "&#" makes the body plain hex. Anything else goes
            // whole through the decimal rule: a blank, a sign, "$" or "0x". So "&# X41;" still
            // gives 65.
            unsigned char mark = At(text, p + 2);
            if (mark >= 'A' && mark <= 'Z') mark = static_cast<unsigned char>(mark + 0x20);
            if (mark == 'x') {
              body = Characters(text, p + 3, q - 1);
            } else {
              // An invalid decimal text becomes "0000" and is refused as 0.
              body = DecimalBody(Characters(text, p + 2, q - 1));
            }
            end = q;
          }
        } else {
          const unsigned char opener = At(text, p + 2);
          if (opener == '{' || opener == '[') {
            const char closer = opener == '{' ? '}' : ']';
            const int32_t q = FindCharFrom(closer, text, true, static_cast<int32_t>(p + 2));
            if (q == 0) {
              closed = false;
            } else {
              body = Characters(text, p + 3, q - 1);
              end = q;
            }
          } else {
            // Four characters, or the two or three that remain.
            body = Characters(text, p + 2, p + 5 <= n ? p + 5 : n);
            end = p + 5;
          }
        }
        // 6. Acceptance test.
        if (closed && HexToInt(body) >= 1 && utf8Output) {
          // 7.
          writeEscape(HexToInt(body));
          // Positions are recorded from 0 and in increasing order.
          if (acceptedAt) acceptedAt->push_back(static_cast<size_t>(p - 1));
          // Moves past the closer, or past the last body character of the four-character form.
          p = end + 1;
          accepted = true;
        }
      }
    }
    if (!accepted) {
      // 8. An ordinary character, also the first one of a rejected escape.
      flushHigh();
      const unsigned char b = At(text, p);
      const int64_t sequence = utf8Text && b >= 0x80 ? WellFormedAt(text, p) : 0;
      if (sequence > 0) {
        // Read as UTF-8: a well-formed sequence as it stands.
        const std::string bytes = Characters(text, p, p + sequence - 1);
        output += hexOutput ? HexBytes(bytes) : bytes;
        p = p + sequence;
      } else if (b >= 0x80) {
        output += EncodeCodePoint(b, hexOutput);
      } else {
        const std::string one(1, static_cast<char>(b));
        output += hexOutput ? HexBytes(one) : one;
      }
      // The UTF-8 branch has already moved p past its sequence.
      if (sequence == 0) p = p + 1;
    }
    // 9.
    if (p > n) break;
  }
  // A high surrogate still waiting at the end is written alone.
  flushHigh();
  return output;
}

std::string EscapeOf(EscapeForm form, uint32_t codePoint) {
  char text[32];
  switch (form) {
    case EscapeForm::kJson:
      if (codePoint > 0xFFFF) {
        const uint32_t v = codePoint - 0x10000;
        std::snprintf(text, sizeof text, "\\u%04x\\u%04x", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
      } else {
        std::snprintf(text, sizeof text, "\\u%04x", codePoint);
      }
      break;
    case EscapeForm::kBraced:
      std::snprintf(text, sizeof text, "\\u{%x}", codePoint);
      break;
    case EscapeForm::kHtml:
      std::snprintf(text, sizeof text, "&#x%x;", codePoint);
      break;
    case EscapeForm::kDecimal:
      std::snprintf(text, sizeof text, "&#%u;", codePoint);
      break;
    case EscapeForm::kUnicode:
      // Only this form writes upper-case hex; values above U+FFFF go in braces without padding.
      std::snprintf(text, sizeof text, codePoint > 0xFFFF ? "U+{%X}" : "U+%04X", codePoint);
      break;
  }
  return text;
}

namespace {

// The character at text[at] (from 0) as EscapeText reads it, and its length.
std::pair<uint32_t, size_t> CharacterAt(std::string_view text, size_t at, bool utf8Text) {
  const auto b = static_cast<unsigned char>(text[at]);
  // WellFormedAt counts from 1, hence at + 1.
  const int64_t length = utf8Text && b >= 0x80 ? WellFormedAt(text, static_cast<int64_t>(at) + 1) : 0;
  // This covers a byte below 0x80, a call without utf8Text and a malformed sequence (length 0). In
  // each of these cases the byte is one character with its own value.
  if (length <= 1) return {b, 1};
  // 0x7F >> length keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for two, three or four
  // bytes. Example E2 98 BA: 2, then 2 << 6 | 0x18 = 0x98, then 0x98 << 6 | 0x3A = 0x263A.
  uint32_t value = b & (0x7Fu >> length);
  for (int64_t i = 1; i < length; ++i) value = value << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
  return {value, static_cast<size_t>(length)};
}

}  // namespace

std::string EscapeText(std::string_view text, EscapeForm form, bool utf8Text) {
  std::vector<size_t> accepted;
  // The output is discarded; the call only fills `accepted`. utf8Output must be set, since
  // otherwise nothing is accepted, and no surrogates are joined.
  EncodeInput(text, false, true, false, utf8Text, &accepted);
  std::string out;
  size_t next = 0;  // in accepted
  for (size_t at = 0; at < text.size();) {
    if (next < accepted.size() && accepted[next] == at) {
      out += EscapeOf(form, static_cast<unsigned char>(text[at]));
      ++next;
      ++at;
      continue;
    }
    const auto [value, length] = CharacterAt(text, at, utf8Text);
    out += value < 0x80 ? std::string(1, text[at]) : EscapeOf(form, value);
    at += length;
  }
  return out;
}

std::string TextCharacters(std::string_view text, bool utf8Text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const auto [value, length] = CharacterAt(text, at, utf8Text);
    // Every character from U+0080 comes out as UTF-8. A well-formed sequence keeps its bytes, and
    // a lone byte from 0x80 becomes two bytes (0xE9 gives C3 A9). Escapes stay as text.
    out += value < 0x80 ? std::string(1, text[at]) : EncodeCodePoint(static_cast<int32_t>(value), false);
    at += length;
  }
  return out;
}

// --- Command line -----------------------------------------------------------

std::string Dequote(std::string_view text) {
  // NUL, the control bytes and the blank are all trimmed; 0x7F is not.
  auto trimmed = [](unsigned char c) { return c <= 0x20; };
  size_t first = 0;
  size_t last = text.size();  // one past the last byte kept
  while (first < last && trimmed(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && trimmed(static_cast<unsigned char>(text[last - 1]))) --last;
  std::string result(text.substr(first, last - first));
  // Both ends must hold the same quote, so "\"abc'" stays whole, and a lone '"' is too short. Only
  // one pair goes, so "\"\"a\"\"" gives "\"a\"". Blanks inside the quotes are kept, because
  // trimming came first.
  if (result.size() >= 2 && (result.front() == '"' || result.front() == '\'') && result.back() == result.front()) {
    result = result.substr(1, result.size() - 2);
  }
  return result;
}

std::vector<std::string> SplitCommandLine(std::string_view commandLine, LeadBytePredicate isLeadByte) {
  const size_t nul = commandLine.find('\0');
  if (nul != std::string_view::npos) commandLine = commandLine.substr(0, nul);

  // The line as characters: a lead byte with a byte after it is one character
  // of two bytes (rule 5), which is never a quote or a separator.
  std::vector<std::string> characters;
  for (size_t i = 0; i < commandLine.size();) {
    // A lead byte in the last place has nothing to pair with and stays one character.
    const bool pair = isLeadByte && isLeadByte(static_cast<unsigned char>(commandLine[i])) && i + 1 < commandLine.size();
    const size_t length = pair ? 2 : 1;
    characters.emplace_back(commandLine.substr(i, length));
    i += length;
  }
  auto isQuote = [&](size_t k) { return k < characters.size() && characters[k] == "\""; };
  auto isSeparator = [&](size_t k) {
    if (k >= characters.size() || characters[k].size() != 1) return false;
    const unsigned char c = static_cast<unsigned char>(characters[k][0]);
    // NUL cannot reach here, since the line was cut at the first one.
    return c >= 0x01 && c <= 0x20;
  };

  std::vector<std::string> words;
  size_t k = 0;
  while (k < characters.size()) {
    // Rules 1 and 3: separators, and pairs of double quotes with the separators
    // after them, before a word.
    for (;;) {
      while (isSeparator(k)) ++k;
      // In "prog \"\" \"\" a" both pairs are dropped. In "\"\"\"a\"" only the first two quotes
      // form a pair, and the third opens a stretch that holds "a".
      if (isQuote(k) && isQuote(k + 1)) {
        k += 2;
      } else {
        break;
      }
    }
    if (k == characters.size()) break;
    // Rule 2: a double quote opens or closes a stretch whose separators belong
    // to the word; the quotes themselves are dropped.
    std::string word;
    bool quoted = false;
    while (k < characters.size()) {
      // An unmatched quote keeps the stretch open to the end, so "prog \"a b" gives "a b".
      // Backslashes have no special meaning.
      if (isQuote(k)) {
        quoted = !quoted;
      } else if (!quoted && isSeparator(k)) {
        break;
      } else {
        word += characters[k];
      }
      ++k;
    }
    // The word may be empty, as from the lone quote in "prog a \""; the filter below drops it.
    words.push_back(word);
  }
  // The first word is the program's path; rule 6: no argument is empty.
  std::vector<std::string> arguments;
  // Word 0, the program's path, is skipped even when it is quoted.
  for (size_t w = 1; w < words.size(); ++w) {
    if (!words[w].empty()) arguments.push_back(words[w]);
  }
  return arguments;
}

// --- Input file -------------------------------------------------------------

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < bytes.size()) {
    std::string line;
    while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') line += bytes[i++];
    lines.push_back(line);
    // CR followed by LF is one line end, while LF followed by CR is two, so "\n\r" gives two empty
    // lines. A line end at the very end adds no empty line, because the loop stops at the size.
    if (i < bytes.size() && bytes[i] == '\r') ++i;
    if (i < bytes.size() && bytes[i] == '\n') ++i;
  }
  return lines;
}

std::string LoadedText(std::string_view fileBytes) {
  // 7. Only the bytes before the first NUL.
  const size_t nul = fileBytes.find('\0');
  const std::string_view kept = nul == std::string_view::npos ? fileBytes : fileBytes.substr(0, nul);
  // 8. and 9.
  std::string text;
  // "\r\n" gives one empty line and so "\r\n". An empty file, or one that begins with NUL, gives
  // no lines and an empty text.
  for (const std::string& line : SplitLines(kept)) text += line + "\r\n";
  return text;
}

}  // namespace oracle
