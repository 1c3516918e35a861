#include "encoder/Escapes.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "SrcLib/uLib/uLib.h"

namespace {
constexpr char kCloserChar[kCloserCount] = {'}', ']', ';'};
}  // namespace

CloserCache MakeCloserCache(std::string_view text, bool lineEndAfter, Charset charset) {
  const size_t size = text.size();
  return {text.data(), size, {size, size, size}, {size, size, size}, lineEndAfter, charset};
}

size_t SearchCloser(CloserCache& cache, Closer which, size_t from) {
  size_t& searched = cache.searched[which];
  size_t& found = cache.found[which];
  // Search [from, end): up to the known stretch (a byte or two when the scan
  // stepped back to the character after a rejected opener), or to the end.
  const char closer = kCloserChar[which];
  const size_t end = from < searched ? searched : cache.size;
  // The next closer is often near (the ";" of the next reference): look at a
  // few bytes before calling the library's search.
  const size_t nearEnd = std::min(end, from + 16);
  size_t hit = end;
#if defined(__SSE2__)
  if (nearEnd == from + 16) {
    const __m128i near = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cache.text + from));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(near, _mm_set1_epi8(closer)));
    if (mask) hit = from + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  } else
#endif
  {
    for (size_t i = from; i < nearEnd; ++i) {
      if (cache.text[i] == closer) {
        hit = i;
        break;
      }
    }
  }
  if (hit == end && nearEnd < end) {
    const void* far = std::memchr(cache.text + nearEnd, closer, end - nearEnd);
    if (far) hit = static_cast<size_t>(static_cast<const char*>(far) - cache.text);
  }
  if (hit < end) {
    found = hit;
  } else if (end == cache.size) {
    found = cache.size;
  }
  searched = from;
  return found;
}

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
      // The plain form: four characters, or the two or three that remain
      // (unless a line end follows the text).
      const size_t digits = std::min<size_t>(4, size - at - 2);
      if (digits < 4 && cache.lineEndAfter) return false;
      value = HexToInt(std::string_view(t + at + 2, digits));
      *next = at + 6;
    }
  }
  if (value < 1) return false;
  *codePoint = value;
  return true;
}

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
