#include "encoder/Scanner.h"

#include <algorithm>
#include <cstring>

#include "encoder/Escapes.h"
#include "encoder/OrdinaryBytes.h"
#include "encoder/Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define QUILLO_VECTOR_SCAN 1
#endif

namespace {

// Each step of either path writes at most kMaxPieceSize bytes.
inline void ReserveStep(OutputSink& sink) {
  if (static_cast<size_t>(sink.end - sink.pos) < kMaxPieceSize) sink.drain(sink);
}

inline void WriteCodePoint(int32_t codePoint, bool hexOutput, OutputSink& sink) {
  if (!hexOutput && codePoint < 0x200000) {
    // The one- to four-byte forms without a branch on the length, which
    // text with code points of mixed sizes would mispredict: the lead byte's
    // marker and the shift of each byte follow from the length. All four
    // bytes are stored; those past the length are overwritten later.
    const uint32_t v = static_cast<uint32_t>(codePoint);
    const uint32_t length = 1 + (v >= 0x80) + (v >= 0x800) + (v >= 0x10000);
    const uint32_t shift = 6 * (length - 1);
    static constexpr unsigned char kLead[5] = {0, 0x00, 0xC0, 0xE0, 0xF0};
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(kLead[length] | (v >> shift)),
        static_cast<unsigned char>(0x80 | ((v >> (shift - 6 * (length > 1))) & 0x3F)),
        static_cast<unsigned char>(0x80 | ((v >> (shift >= 12 ? shift - 12 : 0)) & 0x3F)),
        static_cast<unsigned char>(0x80 | (v & 0x3F))};
    std::memcpy(sink.pos, bytes, 4);
    sink.pos += length;
    return;
  }
  if (!hexOutput) {
    sink.pos += Utf8Bytes(codePoint, sink.pos);
    return;
  }
  char utf8[6];
  const size_t length = Utf8Bytes(codePoint, utf8);
  sink.pos = WriteHexBytes(reinterpret_cast<unsigned char*>(utf8), length, sink.pos);
}

// Writes the escape at `at` if it is accepted, or else its first character
// (a rejected escape consumes only that); returns where the scan goes on.
inline size_t WriteEscapeOrByte(CloserCache& cache, size_t at, bool hexOutput, OutputSink& sink) {
  int32_t codePoint;
  size_t next;
  if (ReadEscape(cache, at, &codePoint, &next)) {
    WriteCodePoint(codePoint, hexOutput, sink);
    return next;
  }
  sink.pos = WriteOrdinaryBytes(reinterpret_cast<const unsigned char*>(cache.text) + at, 1, hexOutput, sink.pos);
  return at + 1;
}

// The portable path, from `at` to the end of the text. A prefix can begin
// only before `prefixEnd`.
void EncodeScalarFrom(CloserCache& cache, size_t at, size_t prefixEnd, bool hexOutput, OutputSink& sink) {
  const auto* t = reinterpret_cast<const unsigned char*>(cache.text);
  const size_t size = cache.size;
  while (at < size) {
    ReserveStep(sink);
    if (at < prefixEnd && MayStartPrefix(t[at])) {
      at = WriteEscapeOrByte(cache, at, hexOutput, sink);
      continue;
    }
    // A run of ordinary bytes, at most a step's worth.
    const size_t end = std::min(size, at + 15);
    size_t stop = at + 1;
    while (stop < end && !(stop < prefixEnd && MayStartPrefix(t[stop]))) ++stop;
    sink.pos = WriteOrdinaryBytes(t + at, stop - at, hexOutput, sink.pos);
    at = stop;
  }
}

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

// The prefixes among the 16 positions from `at`: "\\u", "\\x" and "U+" in
// `hex`, "&#" in `reference`.
struct Prefixes {
  __m128i hex, reference;
};
inline Prefixes FindPrefixes(__m128i v0, __m128i v1) {
  return {Or(And(Equal(v0, '\\'), Or(Equal(v1, 'u'), Equal(v1, 'x'))), And(Equal(v0, 'U'), Equal(v1, '+'))),
          And(Equal(v0, '&'), Equal(v1, '#'))};
}

// Of the 16 positions from `at`, with the prefixes found there, those where an
// escape may be accepted: a prefix whose body can begin as a valid one (a hex
// digit, or for "&#" a decimal reference's blank, sign or "$"), and whose
// closer, if it needs one, occurs further on. Every other position is
// ordinary text whatever follows. Reads three bytes past the block.
inline uint32_t CandidateMask(CloserCache& cache, const unsigned char* t, size_t at, const Prefixes& prefixes) {
  // A closer that occurs from `at` on may close an escape of this block; one
  // that does not cannot, and then its forms need no test at all.
  const bool braceLater = NextCloser(cache, kBrace, at) < cache.size;
  const bool bracketLater = NextCloser(cache, kBracket, at) < cache.size;
  const bool semicolonLater = NextCloser(cache, kSemicolon, at) < cache.size;
  const __m128i v2 = Load(t + at + 2);
  const __m128i hex2 = IsHexDigit(v2);
  __m128i candidates = And(prefixes.hex, hex2);  // the plain form
  if (braceLater || bracketLater || semicolonLater) {
    const __m128i hex3 = IsHexDigit(Load(t + at + 3));
    if (braceLater || bracketLater) {
      const __m128i opened = Or(And(Equal(v2, '{'), AllOrNone(braceLater)), And(Equal(v2, '['), AllOrNone(bracketLater)));
      candidates = Or(candidates, And(And(prefixes.hex, opened), hex3));
    }
    if (semicolonLater) {
      const __m128i body =
          Or(Or(hex2, And(Or(Equal(v2, 'x'), Equal(v2, 'X')), hex3)),
             Or(Or(Equal(v2, ' '), Equal(v2, '+')), Or(Equal(v2, '-'), Equal(v2, '$'))));
      candidates = Or(candidates, And(prefixes.reference, body));
    }
  }
  return static_cast<uint32_t>(_mm_movemask_epi8(candidates));
}

// Writes count (< 16) ordinary bytes from t + at. Plain ASCII goes out as one
// store of sixteen bytes when sixteen can be read.
inline void WriteShortRun(const unsigned char* t, size_t at, size_t count, size_t size, bool hexOutput,
                          OutputSink& sink) {
  if (!hexOutput && at + 16 <= size) {
    const __m128i v = Load(t + at);
    if ((_mm_movemask_epi8(v) & ((1u << count) - 1)) == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(sink.pos), v);
      sink.pos += count;
      return;
    }
  }
  sink.pos = WriteOrdinaryBytes(t + at, count, hexOutput, sink.pos);
}

// The vector path: sixteen positions at a time while three bytes can be read
// past them; returns where it stopped. A block's candidates are kept, so text
// dense with escapes tests each block once.
template <bool kHex>
size_t EncodeVector(CloserCache& cache, size_t prefixEnd, OutputSink& sink) {
  const auto* t = reinterpret_cast<const unsigned char*>(cache.text);
  const size_t size = cache.size;
  // Whether a closer occurs from the current stretch on. Once none does, only
  // the plain form can be accepted, which a much cheaper test finds; that
  // keeps text full of unclosed openers fast.
  bool closersAhead = true;
  size_t closersCheckedUntil = 0;
  bool haveBlock = false;
  size_t blockStart = 0;
  uint32_t blockMask = 0;  // candidates of the block at blockStart, bit i for blockStart + i

  size_t at = 0;
  while (at + 16 <= prefixEnd) {
    ReserveStep(sink);
    if (!(haveBlock && at >= blockStart && at < blockStart + 16)) {
      // Blocks without a candidate, the bulk of most text, go straight
      // through while the buffer has room for a block.
      char* out = sink.pos;
      uint32_t mask = 0;
      while (at + 16 <= prefixEnd && out + kMaxPieceSize <= sink.end) {
        const __m128i v = Load(t + at);
        __m128i starts = Or(Or(Equal(v, '\\'), Equal(v, 'U')), Equal(v, '&'));
        if (!kHex && _mm_movemask_epi8(Or(starts, v)) == 0) {
          // Plain ASCII without even a prefix's first character.
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
          out += 16;
          at += 16;
          continue;
        }
        if (closersAhead && at >= closersCheckedUntil) {
          closersAhead = NextCloser(cache, kBrace, at) < size || NextCloser(cache, kBracket, at) < size ||
                         NextCloser(cache, kSemicolon, at) < size;
          closersCheckedUntil = at + 4096;
        }
        if (!closersAhead) {
          // Only the plain form is left: "\\u", "\\x" or "U+" with a hex
          // digit after it.
          // The digit test may let a few other bytes through (":" to "@",
          // "`"): the full test below then sorts them out.
          const __m128i maybeHex = InRange(_mm_or_si128(Load(t + at + 2), _mm_set1_epi8(0x20)), '0', 'f');
          const __m128i plain = And(Or(Equal(v, '\\'), Equal(v, 'U')), maybeHex);
          if (_mm_movemask_epi8(plain) == 0) starts = _mm_setzero_si128();
        }
        if (_mm_movemask_epi8(starts)) {
          const Prefixes prefixes = FindPrefixes(v, Load(t + at + 1));
          if (_mm_movemask_epi8(Or(prefixes.hex, prefixes.reference)) &&
              (mask = CandidateMask(cache, t, at, prefixes)) != 0) {
            break;
          }
        }
        if (!kHex && _mm_movemask_epi8(v) == 0) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
          out += 16;
        } else {
          out = WriteOrdinaryBytes(t + at, 16, kHex, out);
        }
        at += 16;
      }
      sink.pos = out;
      if (mask == 0) continue;
      haveBlock = true;
      blockStart = at;
      blockMask = mask;
    }
    const uint32_t rest = blockMask & (~0u << (at - blockStart));
    const size_t candidate = rest ? blockStart + static_cast<size_t>(__builtin_ctz(rest)) : blockStart + 16;
    if (candidate > at) WriteShortRun(t, at, candidate - at, size, kHex, sink);
    at = candidate;
    if (!rest) continue;
    int32_t codePoint;
    size_t next;
    if (candidate + 6 <= size && ReadPlainEscape(t, candidate, &codePoint)) {
      WriteCodePoint(codePoint, kHex, sink);
      at = candidate + 6;
    } else if (ReadPlainReference(t, candidate, size, &codePoint, &next)) {
      WriteCodePoint(codePoint, kHex, sink);
      at = next;
    } else {
      at = WriteEscapeOrByte(cache, candidate, kHex, sink);
    }
  }
  return at;
}
#endif

// Where a prefix can no longer begin: it counts only when at least two
// characters follow it.
size_t PrefixEnd(std::string_view text, bool acceptEscapes) {
  return acceptEscapes && text.size() >= 4 ? text.size() - 3 : 0;
}

}  // namespace

void EncodeText(std::string_view text, bool hexOutput, bool acceptEscapes, OutputSink& sink) {
  CloserCache cache = MakeCloserCache(text);
  const size_t prefixEnd = PrefixEnd(text, acceptEscapes);
  size_t at = 0;
#if QUILLO_VECTOR_SCAN
  at = hexOutput ? EncodeVector<true>(cache, prefixEnd, sink) : EncodeVector<false>(cache, prefixEnd, sink);
#endif
  EncodeScalarFrom(cache, at, prefixEnd, hexOutput, sink);
}

void EncodeTextScalar(std::string_view text, bool hexOutput, bool acceptEscapes, OutputSink& sink) {
  CloserCache cache = MakeCloserCache(text);
  const size_t prefixEnd = PrefixEnd(text, acceptEscapes);
  EncodeScalarFrom(cache, 0, prefixEnd, hexOutput, sink);
}
