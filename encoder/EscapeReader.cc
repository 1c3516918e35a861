#include "encoder/EscapeReader.h"

#include <algorithm>
#include <cstring>

#include "SrcLib/uLib/uLib.h"
#include "encoder/EscapeForms.h"
#include "encoder/ScanSteps.h"

namespace {

int HexDigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes an escape read are all below 0x80: ordinary bytes as they are.
void WriteAscii(const char* bytes, size_t count, OutputSink& sink) { CopyIntoSink(sink, bytes, count); }

// `count` copies of `c`: the blanks or zeros an escape counted.
void WriteRun(char c, uint64_t count, OutputSink& sink) {
  char run[64];
  std::memset(run, c, sizeof run);
  while (count > 0) {
    const size_t chunk = static_cast<size_t>(std::min<uint64_t>(count, sizeof run));
    WriteAscii(run, chunk, sink);
    count -= chunk;
  }
}

// Decides the escape: accepted with the code point `v` when it is at least
// 1, else rejected.
void Decide(EscapeReader& escape, int32_t v) {
  if (v < 1) {
    escape.stage = EscapeReader::kRejected;
    return;
  }
  escape.value = static_cast<uint32_t>(v);
  escape.stage = EscapeReader::kAccepted;
}

// The value of the plain form's characters, all hex digits.
int32_t PlainValue(const EscapeReader& escape) { return HexToInt({escape.digits, escape.digitCount}); }

// The end of a run of `c` from `at`.
size_t RunEnd(const unsigned char* bytes, size_t at, size_t size, unsigned char c) {
  while (at < size && bytes[at] == c) ++at;
  return at;
}

// No escape open, and the way of writing decided ones kept.
void Clear(EscapeReader& escape) {
  const bool asText = escape.asText;
  escape = EscapeReader{};
  escape.asText = asText;
}

}  // namespace

void OpenEscape(EscapeReader& escape, unsigned char c) {
  Clear(escape);
  escape.stage = EscapeReader::kFirst;
  escape.opener[0] = static_cast<char>(c);
  escape.openerLength = 1;
}

size_t FeedEscape(EscapeReader& e, const unsigned char* bytes, size_t at, size_t size) {
  // Each stage either takes the byte at `at` (and moves on), moves to another
  // stage that reads the same byte, or decides the escape and returns. A byte
  // that rejects the escape is not taken: the scan reads it afresh, and it may
  // open the next escape.
  while (at < size) {
    const unsigned char c = bytes[at];
    switch (e.stage) {
      case EscapeReader::kNone:
      case EscapeReader::kAccepted:
      case EscapeReader::kRejected:
        return at;
      case EscapeReader::kFirst: {
        const char first = e.opener[0];
        if ((first == '\\' && (c == 'u' || c == 'x')) || (first == 'U' && c == '+') || (first == '&' && c == '#')) {
          e.opener[e.openerLength++] = static_cast<char>(c);
          e.stage = EscapeReader::kPrefix;
          ++at;
          break;
        }
        e.stage = EscapeReader::kRejected;
        return at;
      }
      case EscapeReader::kPrefix:
        if (e.opener[0] == '&') {
          e.closer = ';';
          if (c == 'x' || c == 'X') {
            e.opener[e.openerLength++] = static_cast<char>(c);
            e.stage = EscapeReader::kHex;
            ++at;
          } else {
            e.stage = EscapeReader::kDecimalStart;  // c is the number's first byte
          }
        } else if (c == '{' || c == '[') {
          e.opener[e.openerLength++] = static_cast<char>(c);
          e.closer = c == '{' ? '}' : ']';
          e.stage = EscapeReader::kHex;
          ++at;
        } else {
          e.stage = EscapeReader::kPlain;  // c is the first of its four characters
        }
        break;
      case EscapeReader::kPlain:
        if (HexDigitValue(c) < 0) {
          e.stage = EscapeReader::kRejected;
          return at;
        }
        e.digits[e.digitCount++] = static_cast<char>(c);
        ++at;
        if (e.digitCount == 4) {
          Decide(e, PlainValue(e));
          return at;
        }
        break;
      case EscapeReader::kHex: {
        if (c == static_cast<unsigned char>(e.closer)) {
          // At least one digit; a radix mark's sign applies to the 32 bits.
          if (e.digitCount == 0 && e.zeros == 0) {
            e.stage = EscapeReader::kRejected;
            return at;
          }
          const uint32_t bits = e.sign == '-' ? 0u - e.value : e.value;
          Decide(e, static_cast<int32_t>(bits));
          return e.stage == EscapeReader::kAccepted ? at + 1 : at;
        }
        const int digit = HexDigitValue(c);
        if (digit < 0) {
          e.stage = EscapeReader::kRejected;
          return at;
        }
        if (digit == 0 && e.digitCount == 0) {
          const size_t end = RunEnd(bytes, at, size, '0');
          e.zeros += end - at;
          at = end;
          break;
        }
        if (e.digitCount == 8) {  // a ninth significant digit: 32 bits cannot hold it
          e.stage = EscapeReader::kRejected;
          return at;
        }
        e.digits[e.digitCount++] = static_cast<char>(c);
        e.value = e.value << 4 | static_cast<uint32_t>(digit);
        ++at;
        break;
      }
      case EscapeReader::kDecimalStart:
        if (c == ' ') {
          const size_t end = RunEnd(bytes, at, size, ' ');
          e.blanks += end - at;
          at = end;
          break;
        }
        if (c == '+' || c == '-') {
          e.sign = static_cast<char>(c);
          e.stage = EscapeReader::kDecimalSigned;
          ++at;
          break;
        }
        [[fallthrough]];
      case EscapeReader::kDecimalSigned:
        if (c == '$' || c == 'x' || c == 'X') {
          e.mark[e.markLength++] = static_cast<char>(c);
          e.stage = EscapeReader::kHex;
          ++at;
        } else if (c == '0') {
          e.zeros = 1;
          e.stage = EscapeReader::kDecimalZero;
          ++at;
        } else if (c >= '1' && c <= '9') {
          e.stage = EscapeReader::kDecimalDigits;
        } else {
          // Nothing that a number may begin with: ";" of an empty one, a
          // blank after the sign, a second sign, any other byte.
          e.stage = EscapeReader::kRejected;
          return at;
        }
        break;
      case EscapeReader::kDecimalZero:
        if (c == 'x' || c == 'X') {
          e.zeros = 0;
          e.mark[0] = '0';
          e.mark[1] = static_cast<char>(c);
          e.markLength = 2;
          e.stage = EscapeReader::kHex;
          ++at;
        } else {
          e.stage = EscapeReader::kDecimalDigits;  // the "0" was a leading zero
        }
        break;
      case EscapeReader::kDecimalDigits: {
        if (c == ';') {
          const uint32_t limit = e.sign == '-' ? 2147483648u : 2147483647u;
          const uint32_t bits = e.value > limit ? 0 : e.sign == '-' ? 0u - e.value : e.value;
          Decide(e, static_cast<int32_t>(bits));
          return e.stage == EscapeReader::kAccepted ? at + 1 : at;
        }
        if (c < '0' || c > '9' || (e.digitCount > 0 && e.value > 214748364u)) {
          e.stage = EscapeReader::kRejected;
          return at;
        }
        if (c == '0' && e.digitCount == 0) {
          const size_t end = RunEnd(bytes, at, size, '0');
          e.zeros += end - at;
          at = end;
          break;
        }
        e.digits[e.digitCount++] = static_cast<char>(c);
        e.value = e.value * 10 + static_cast<uint32_t>(c - '0');
        ++at;
        break;
      }
    }
  }
  return size;
}

void EndEscape(EscapeReader& escape) {
  if (!EscapeOpen(escape)) return;
  // At the end of the text the four-character form takes the two or three
  // characters that remain; one is too few to make a prefix count at all.
  if (escape.stage == EscapeReader::kPlain && escape.digitCount >= 2) {
    Decide(escape, PlainValue(escape));
  } else {
    escape.stage = EscapeReader::kRejected;
  }
}

void WriteDecidedEscape(EscapeReader& escape, OutputSink& sink) {
  const bool accepted = escape.stage == EscapeReader::kAccepted;
  if (accepted && !escape.asText) {
    scan_steps::ReserveStep(sink);
    scan_steps::WriteCodePoint(escape.value, sink);
  } else {
    if (accepted) WriteAscii(reinterpret_cast<const char*>(&kEscapeMark), 1, sink);
    WriteAscii(escape.opener, escape.openerLength, sink);
    WriteRun(' ', escape.blanks, sink);
    if (escape.sign) WriteAscii(&escape.sign, 1, sink);
    WriteAscii(escape.mark, escape.markLength, sink);
    WriteRun('0', escape.zeros, sink);
    WriteAscii(escape.digits, escape.digitCount, sink);
    if (accepted && escape.closer) WriteAscii(&escape.closer, 1, sink);
  }
  Clear(escape);
}
