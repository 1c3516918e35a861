#include "encoder/Scanner.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "SrcLib/uLib/uLib.h"
#include "encoder/Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define QUILLO_VECTOR_SCAN 1
#endif

namespace {

// The closers that end brace, bracket and reference escapes.
enum Closer { kBrace, kBracket, kSemicolon, kCloserCount };
constexpr char kCloserChar[kCloserCount] = {'}', ']', ';'};

// Remembers, for each closer, a stretch [searched, found) known to hold none
// of it, and `found`, its next position (or the text's size for none). The
// scan only moves forward, and an escape's closer is the first one at or after
// its opener, so every byte is searched about once: a text full of openers
// without closers costs one search, not one per opener.
struct CloserCache {
  const char* text;
  size_t size;
  size_t searched[kCloserCount];
  size_t found[kCloserCount];
};

// Position of the first closer at or after `from`, or cache.size for none.
size_t NextCloser(CloserCache& cache, Closer which, size_t from) {
  size_t& searched = cache.searched[which];
  size_t& found = cache.found[which];
  if (from >= searched) {
    if (found >= from) return found;
    searched = from;
  }
  // Search [from, searched) (a byte or two when the scan stepped back to the
  // character after a rejected opener), or from `from` on when the known
  // stretch lies behind.
  const size_t end = from < searched ? searched : cache.size;
  const void* hit = std::memchr(cache.text + from, kCloserChar[which], end - from);
  if (hit) {
    found = static_cast<size_t>(static_cast<const char*>(hit) - cache.text);
  } else if (end == cache.size) {
    found = cache.size;
  }
  searched = from;
  return found;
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

// Room that one step of the ordinary-byte loops needs: 16 bytes that may each
// become two UTF-8 bytes, six characters as hex, plus one word of slack.
constexpr size_t kBlockRoom = 16 * 6 + 8;
static_assert(kBlockRoom >= kMaxPieceSize);

inline void Reserve(OutputSink& sink, size_t bytes) {
  if (static_cast<size_t>(sink.end - sink.pos) < bytes) sink.drain(sink);
}

// The hex rendering of every ordinary byte's UTF-8 form ("41 ", "C3 A9 "),
// padded to eight bytes so that one store writes it, with its length.
struct HexRendering {
  char text[8];
  size_t length;
};
constexpr std::array<HexRendering, 256> MakeOrdinaryHex() {
  std::array<HexRendering, 256> table{};
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (int b = 0; b < 256; ++b) {
    const int bytes[2] = {b < 0x80 ? b : 0xC0 | (b >> 6), 0x80 | (b & 0x3F)};
    const int count = b < 0x80 ? 1 : 2;
    for (int i = 0; i < count; ++i) {
      table[b].text[3 * i] = kDigits[bytes[i] >> 4];
      table[b].text[3 * i + 1] = kDigits[bytes[i] & 15];
      table[b].text[3 * i + 2] = ' ';
    }
    table[b].length = 3 * static_cast<size_t>(count);
  }
  return table;
}
constexpr std::array<HexRendering, 256> kOrdinaryHex = MakeOrdinaryHex();

// Writes `count` ordinary bytes to `out`: below 0x80 as they are, 0x80-0xFF as
// the two UTF-8 bytes of that ISO-8859-1 character (or both as hex pairs).
// Returns the new end; may store one word past it.
inline char* WriteOrdinaryBlock(const unsigned char* bytes, size_t count, bool hexOutput, char* out) {
  if (hexOutput) {
    for (size_t i = 0; i < count; ++i) {
      const HexRendering& hex = kOrdinaryHex[bytes[i]];
      std::memcpy(out, hex.text, 8);
      out += hex.length;
    }
    return out;
  }
  for (size_t i = 0; i < count; ++i) {
    // 0xxxxxxx, or 110000xx 10xxxxxx. Selected by a mask rather than a branch,
    // which text with many bytes from 0x80 would mispredict; the second store
    // is harmless when the byte takes one.
    const unsigned b = bytes[i];
    const unsigned high = 0u - (b >> 7);  // all ones for 0x80-0xFF
    out[0] = static_cast<char>((b & ~high) | ((0xC0 | (b >> 6)) & high));
    out[1] = static_cast<char>(0x80 | (b & 0x3F));
    out += 1 + (b >> 7);
  }
  return out;
}

template <bool kVector>
void WriteOrdinaryBytes(const unsigned char* bytes, size_t count, bool hexOutput, OutputSink& sink) {
  while (count >= 16) {
    Reserve(sink, kBlockRoom);
#if QUILLO_VECTOR_SCAN
    if (kVector && !hexOutput) {
      // Plain ASCII goes out sixteen bytes at a time.
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
      if (_mm_movemask_epi8(block) == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sink.pos), block);
        sink.pos += 16;
        bytes += 16;
        count -= 16;
        continue;
      }
    }
#endif
    sink.pos = WriteOrdinaryBlock(bytes, 16, hexOutput, sink.pos);
    bytes += 16;
    count -= 16;
  }
  Reserve(sink, kBlockRoom);
  sink.pos = WriteOrdinaryBlock(bytes, count, hexOutput, sink.pos);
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

// Finds the positions where an escape may begin. The vector path tests
// sixteen positions at once and remembers what it found for the block, so
// that text dense with escapes tests each block once.
struct CandidateFinder {
  size_t blockStart = 0;
  uint32_t blockMask = 0;  // candidates of the block at blockStart, bit i for blockStart + i
  bool blockValid = false;
};

#if QUILLO_VECTOR_SCAN
// Bytes of `v` from lo to hi (both below 0x80; bytes from 0x80 compare as
// negative and fall outside).
inline __m128i InRange(__m128i v, char lo, char hi) {
  return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(lo - 1))),
                       _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(hi + 1))));
}
inline __m128i Equal(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
inline __m128i Or(__m128i a, __m128i b) { return _mm_or_si128(a, b); }
inline __m128i And(__m128i a, __m128i b) { return _mm_and_si128(a, b); }
inline __m128i IsHexDigit(__m128i v) {
  return Or(InRange(v, '0', '9'), InRange(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'f'));
}
inline __m128i Load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i AllOrNone(bool set) { return _mm_set1_epi8(set ? static_cast<char>(0xFF) : 0); }

// Whether each closer occurs anywhere from some position on.
struct CloserPresence {
  __m128i brace, bracket, semicolon;
};

// Of the 16 positions from `at`, those where an escape may be accepted: a
// prefix whose body can begin as a valid one (a hex digit, or for "&#" a
// decimal reference's blank, sign or "$"), and whose closer, if it needs one,
// is present. Every other position is ordinary text whatever follows. Reads
// three bytes past the block.
inline uint32_t CandidateMask(const CloserPresence& closers, const unsigned char* t, size_t at) {
  const __m128i v0 = Load(t + at), v1 = Load(t + at + 1);
  const __m128i hexPrefix = Or(And(Equal(v0, '\\'), Or(Equal(v1, 'u'), Equal(v1, 'x'))),
                               And(Equal(v0, 'U'), Equal(v1, '+')));
  const __m128i referencePrefix = And(Equal(v0, '&'), Equal(v1, '#'));
  if (_mm_movemask_epi8(Or(hexPrefix, referencePrefix)) == 0) return 0;

  const __m128i v2 = Load(t + at + 2), v3 = Load(t + at + 3);
  const __m128i hex2 = IsHexDigit(v2), hex3 = IsHexDigit(v3);
  const __m128i braced = Or(And(Equal(v2, '{'), closers.brace), And(Equal(v2, '['), closers.bracket));
  const __m128i hexEscape = And(hexPrefix, Or(hex2, And(braced, hex3)));
  const __m128i referenceBody =
      Or(Or(hex2, And(Or(Equal(v2, 'x'), Equal(v2, 'X')), hex3)),
         Or(Or(Equal(v2, ' '), Equal(v2, '+')), Or(Equal(v2, '-'), Equal(v2, '$'))));
  const __m128i reference = And(And(referencePrefix, referenceBody), closers.semicolon);
  return static_cast<uint32_t>(_mm_movemask_epi8(Or(hexEscape, reference)));
}
#endif

// The first position in [at, end) where an escape may begin, or `end`.
// `end` is at most three bytes before the end of the text.
template <bool kVector>
size_t NextCandidate(CandidateFinder& finder, CloserCache& cache, const unsigned char* t, size_t at, size_t end) {
#if QUILLO_VECTOR_SCAN
  if (kVector) {
    if (finder.blockValid && at >= finder.blockStart && at < finder.blockStart + 16) {
      const uint32_t rest = finder.blockMask & (~0u << (at - finder.blockStart));
      if (rest) return std::min(end, finder.blockStart + static_cast<size_t>(__builtin_ctz(rest)));
      at = finder.blockStart + 16;
    }
    if (at + 16 <= end) {
      // A closer present from here on counts for every later position too:
      // that keeps the test a superset of the escapes that can be accepted.
      const CloserPresence closers{AllOrNone(NextCloser(cache, kBrace, at) < cache.size),
                                   AllOrNone(NextCloser(cache, kBracket, at) < cache.size),
                                   AllOrNone(NextCloser(cache, kSemicolon, at) < cache.size)};
      const __m128i backslash = _mm_set1_epi8('\\'), capitalU = _mm_set1_epi8('U'), ampersand = _mm_set1_epi8('&');
      for (; at + 16 <= end; at += 16) {
        const __m128i v = Load(t + at);
        const __m128i starts = Or(Or(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(v, capitalU)),
                                  _mm_cmpeq_epi8(v, ampersand));
        if (_mm_movemask_epi8(starts) == 0) continue;
        if (const uint32_t mask = CandidateMask(closers, t, at)) {
          finder = {at, mask, true};
          return at + static_cast<size_t>(__builtin_ctz(mask));
        }
      }
    }
  }
#else
  (void)finder;
  (void)cache;
#endif
  while (at < end && !MayStartPrefix(t[at])) ++at;
  return at;
}

// Ordinary bytes are looked for and written in windows of this size, so that
// they are still in the cache when they are written.
constexpr size_t kWindow = 4096;

template <bool kVector>
void Encode(std::string_view text, bool hexOutput, bool acceptEscapes, OutputSink& sink) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  // A prefix counts only when at least two characters follow it.
  const size_t prefixEnd = acceptEscapes && size >= 4 ? size - 3 : 0;
  CloserCache cache{text.data(), size, {size, size, size}, {size, size, size}};
  CandidateFinder finder;

  size_t at = 0;
  while (at < size) {
    const size_t windowEnd = std::min(prefixEnd, at + kWindow);
    const size_t stop = at < windowEnd ? NextCandidate<kVector>(finder, cache, bytes, at, windowEnd) : size;
    const size_t runEnd = stop == windowEnd && windowEnd == prefixEnd ? size : stop;
    if (runEnd > at) WriteOrdinaryBytes<kVector>(bytes + at, runEnd - at, hexOutput, sink);
    at = runEnd;
    if (at == size || at == windowEnd) continue;

    int32_t codePoint;
    size_t next;
    if (ReadEscape(cache, at, &codePoint, &next)) {
      WriteCodePoint(codePoint, hexOutput, sink);
      at = next;
    } else {
      // A rejected escape consumes only its first character.
      WriteOrdinaryBytes<kVector>(bytes + at, 1, hexOutput, sink);
      ++at;
    }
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
  Encode<true>(text, hexOutput, acceptEscapes, sink);
}

void EncodeTextScalar(std::string_view text, bool hexOutput, bool acceptEscapes, OutputSink& sink) {
  Encode<false>(text, hexOutput, acceptEscapes, sink);
}
