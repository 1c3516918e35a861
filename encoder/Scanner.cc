#include "encoder/Scanner.h"

#include <algorithm>
#include <cstring>

#include "SrcLib/uLib/uLib.h"
#include "encoder/Utf8.h"

namespace {

// The closers that end brace, bracket and reference escapes.
enum Closer { kBrace, kBracket, kSemicolon, kCloserCount };
constexpr char kCloserChar[kCloserCount] = {'}', ']', ';'};

// Remembers where each closer was last found, so that no part of the text is
// searched twice: the scan only moves forward, and an escape's closer is the
// first one at or after its opener.
struct CloserCache {
  const char* text;
  size_t size;
  size_t found[kCloserCount];     // position found, or size for none
  size_t searched[kCloserCount];  // where that search started
};

// Position of the first closer at or after `from`, or cache.size for none.
size_t NextCloser(CloserCache& cache, Closer which, size_t from) {
  if (cache.searched[which] <= from && cache.found[which] >= from) return cache.found[which];
  const void* hit = std::memchr(cache.text + from, kCloserChar[which], cache.size - from);
  cache.searched[which] = from;
  cache.found[which] = hit ? static_cast<size_t>(static_cast<const char*>(hit) - cache.text) : cache.size;
  return cache.found[which];
}

// Reads the escape that may begin at `at` (with at + 3 < size). On success sets
// the code point and the position after the escape.
bool ReadEscape(CloserCache& cache, size_t at, int32_t* codePoint, size_t* next) {
  const char* t = cache.text;
  const size_t size = cache.size;
  const char c0 = t[at], c1 = t[at + 1], c2 = t[at + 2];
  int32_t value;
  if (c0 == '&') {
    if (c1 != '#') return false;
    const size_t close = NextCloser(cache, kSemicolon, at + 2);
    if (close == size) return false;
    if (c2 == 'x' || c2 == 'X') {
      value = HexToInt(std::string_view(t + at + 3, close - at - 3));
    } else {
      // Written as hex with at least four digits, N passes the hex test
      // exactly when N >= 1, so the value can be tested directly.
      value = DecimalReferenceValue(std::string_view(t + at + 2, close - at - 2));
    }
    *next = close + 1;
  } else {
    if (!((c0 == '\\' && (c1 == 'u' || c1 == 'x')) || (c0 == 'U' && c1 == '+'))) return false;
    if (c2 == '{' || c2 == '[') {
      const size_t close = NextCloser(cache, c2 == '{' ? kBrace : kBracket, at + 2);
      if (close == size) return false;
      value = HexToInt(std::string_view(t + at + 3, close - at - 3));
      *next = close + 1;
    } else {
      // The plain form: four characters, or the two or three that remain.
      value = HexToInt(std::string_view(t + at + 2, std::min<size_t>(4, size - at - 2)));
      *next = at + 6;
    }
  }
  if (value < 1) return false;
  *codePoint = value;
  return true;
}

// True for the first byte of a prefix: '\' of "\u" and "\x", 'U' of "U+",
// '&' of "&#".
inline bool MayStartPrefix(unsigned char c) { return c == '\\' || c == 'U' || c == '&'; }

inline void Reserve(OutputSink& sink, size_t bytes) {
  if (static_cast<size_t>(sink.end - sink.pos) < bytes) sink.drain(sink);
}

// Writes bytes that are not escapes: below 0x80 as they are, 0x80-0xFF as the
// two UTF-8 bytes of that ISO-8859-1 character.
void WriteOrdinaryBytes(const unsigned char* bytes, size_t count, bool hexOutput, OutputSink& sink) {
  // Each input byte takes at most two output bytes (six as hex).
  const size_t perByte = hexOutput ? 6 : 2;
  while (count > 0) {
    Reserve(sink, kMaxPieceSize);
    const size_t room = static_cast<size_t>(sink.end - sink.pos) - 8;
    const size_t chunk = std::min(count, room / perByte);
    char* out = sink.pos;
    for (size_t i = 0; i < chunk; ++i) {
      const unsigned char b = bytes[i];
      if (hexOutput) {
        unsigned char utf8[2] = {static_cast<unsigned char>(0xC0 | (b >> 6)),
                                 static_cast<unsigned char>(0x80 | (b & 0x3F))};
        out = b < 0x80 ? WriteHexBytes(&b, 1, out) : WriteHexBytes(utf8, 2, out);
      } else {
        // 0xxxxxxx, or 110000xx 10xxxxxx; the second store is harmless when
        // the byte takes one.
        out[0] = static_cast<char>(b < 0x80 ? b : 0xC0 | (b >> 6));
        out[1] = static_cast<char>(0x80 | (b & 0x3F));
        out += 1 + (b >> 7);
      }
    }
    sink.pos = out;
    bytes += chunk;
    count -= chunk;
  }
}

void WriteCodePoint(int32_t codePoint, bool hexOutput, OutputSink& sink) {
  Reserve(sink, kMaxPieceSize);
  char utf8[6];
  const size_t length = Utf8Bytes(codePoint, utf8);
  if (hexOutput) {
    sink.pos = WriteHexBytes(reinterpret_cast<unsigned char*>(utf8), length, sink.pos);
  } else {
    std::memcpy(sink.pos, utf8, length);
    sink.pos += length;
  }
}

}  // namespace

int32_t DecimalReferenceValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t value = 0;
  std::string_view rest = text.substr(i);
  if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
    if (!ReadHexDigits(rest.substr(1), &value)) return 0;
  } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    if (!ReadHexDigits(rest.substr(2), &value)) return 0;
  } else {
    if (rest.empty()) return 0;
    for (char c : rest) {
      if (c < '0' || c > '9' || value > 214748364u) return 0;
      value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value > (negative ? 2147483648u : 2147483647u)) return 0;
  }
  // The sign applies to the 32 bits, hex or decimal alike.
  return static_cast<int32_t>(negative ? 0u - value : value);
}

void EncodeText(std::string_view text, bool hexOutput, bool acceptEscapes, OutputSink& sink) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  // A prefix counts only when at least two characters follow it.
  const size_t prefixEnd = acceptEscapes && size >= 4 ? size - 3 : 0;
  CloserCache cache{text.data(), size, {size, size, size}, {size, size, size}};
  for (auto& s : cache.searched) s = SIZE_MAX;

  size_t at = 0;
  while (at < size) {
    // The run of bytes up to the next possible escape is ordinary text.
    size_t stop = at;
    while (stop < prefixEnd && !MayStartPrefix(bytes[stop])) ++stop;
    if (stop >= prefixEnd) stop = size;
    WriteOrdinaryBytes(bytes + at, stop - at, hexOutput, sink);
    if (stop == size) break;

    int32_t codePoint;
    size_t next;
    if (ReadEscape(cache, stop, &codePoint, &next)) {
      WriteCodePoint(codePoint, hexOutput, sink);
      at = next;
    } else {
      // A rejected escape consumes only its first character.
      WriteOrdinaryBytes(bytes + stop, 1, hexOutput, sink);
      at = stop + 1;
    }
  }
}
