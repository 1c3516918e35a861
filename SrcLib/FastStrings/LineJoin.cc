#include "SrcLib/FastStrings/LineJoin.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "SrcLib/uLib/Processor.h"

#if defined(__SSE2__) && defined(__x86_64__)
#include <immintrin.h>
#define QUILLO_VECTOR_JOIN 1
#endif

namespace {

inline bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Whether text[at] is a lone line end: a CR without an LF after it, or an LF
// without a CR before it (either becomes CR LF when lines are joined).
inline bool IsLoneLineEnd(const char* text, size_t at, size_t size) {
  return (text[at] == '\n' && !(at > 0 && text[at - 1] == '\r')) ||
         (text[at] == '\r' && !(at + 1 < size && text[at + 1] == '\n'));
}

#if QUILLO_VECTOR_JOIN
inline __m128i Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i Equal(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }

// Sums the byte counters of `counts` (each below 256) into one number.
inline size_t SumBytes(__m128i counts) {
  const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
  return static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
}
#endif

#if QUILLO_VECTOR_JOIN
// The counting of JoinedLength, 32 positions at a time, for processors with
// AVX2: CRs + LFs - 2 * (CR LF pairs) of the blocks from `i` while one byte
// past them can be read; moves `i` past them. Stops before a group of blocks
// that holds a NUL, so that a text can be measured up to its first NUL in the
// same pass.
__attribute__((target("avx2"))) size_t CountLineEndsWide(const char* t, size_t size, size_t& i) {
  size_t lone = 0;
  while (i + 33 <= size) {
    __m256i ends = _mm256_setzero_si256(), pairs = _mm256_setzero_si256(), nul = _mm256_setzero_si256();
    size_t at = i;
    for (int round = 0; round < 255 && at + 33 <= size; ++round, at += 32) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + at));
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + at + 1));
      const __m256i cr = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r'));
      ends = _mm256_sub_epi8(ends, _mm256_or_si256(cr, _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))));
      pairs = _mm256_sub_epi8(pairs, _mm256_and_si256(cr, _mm256_cmpeq_epi8(next, _mm256_set1_epi8('\n'))));
      nul = _mm256_or_si256(nul, _mm256_cmpeq_epi8(v, _mm256_setzero_si256()));
    }
    if (!_mm256_testz_si256(nul, nul)) break;
    const __m256i sums = _mm256_sub_epi64(_mm256_sad_epu8(ends, _mm256_setzero_si256()),
                                          _mm256_slli_epi64(_mm256_sad_epu8(pairs, _mm256_setzero_si256()), 1));
    alignas(32) int64_t part[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(part), sums);
    lone += static_cast<size_t>(part[0] + part[1] + part[2] + part[3]);
    i = at;
  }
  return lone;
}

// Shuffles that expand eight bytes with their lone line ends marked in an
// 8-bit mask m (bit i for byte i) into 8 + popcount(m) bytes, placed at the
// top of sixteen: every other byte is taken as it is (index 8 + i of the
// source block), each lone line end takes two slots that become CR LF.
struct ExpandTables {
  unsigned char shuffle[256][16];
  unsigned char keep[256][16];     // 0xFF where the shuffled byte stays
  unsigned char lineEnd[256][16];  // CR LF in the two slots of each lone line end
  unsigned char grown[256];        // popcount(m)
};

constexpr ExpandTables MakeExpandTables() {
  ExpandTables tables{};
  for (int m = 0; m < 256; ++m) {
    int slot = 16;
    for (int i = 7; i >= 0; --i) {
      if (m & (1 << i)) {
        tables.lineEnd[m][--slot] = '\n';
        tables.shuffle[m][slot] = 0x80;  // a zero byte
        tables.lineEnd[m][--slot] = '\r';
        tables.shuffle[m][slot] = 0x80;
        ++tables.grown[m];
      } else {
        tables.shuffle[m][--slot] = static_cast<unsigned char>(8 + i);
        tables.keep[m][slot] = 0xFF;
      }
    }
    while (slot > 0) tables.shuffle[m][--slot] = 0x80;
  }
  return tables;
}
constexpr ExpandTables kExpand = MakeExpandTables();

inline __m128i LoadTable(const unsigned char* row) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row)); }

// The bulk of the backward fill, called at its start (nothing above `from`
// yet), eight source bytes a round and without a branch: lines of random
// lengths would mispredict one. Each round stores sixteen bytes that end
// where its eight go; the bytes it lays below land where lower lines go,
// never on source bytes not yet read, as long as the text has grown by
// sixteen or more. Moves `from` and `to` down as far as it went.
__attribute__((target("ssse3"))) void ExpandByShuffle(char* buffer, size_t& from, size_t& to) {
  unsigned nextIsLf = 0;  // whether the byte above the current eight is an LF
  while (from >= 16 && to - from >= 16) {
    const __m128i v = Load(buffer + from - 16);
    const unsigned cr = static_cast<unsigned>(_mm_movemask_epi8(Equal(v, '\r')));
    const unsigned lf = static_cast<unsigned>(_mm_movemask_epi8(Equal(v, '\n')));
    // A CR is lone unless an LF follows; an LF unless a CR comes before.
    const unsigned lone = (cr & ~((lf >> 1) | (nextIsLf << 15))) | (lf & ~(cr << 1));
    const unsigned m = (lone >> 8) & 0xFF;
    __m128i out = _mm_shuffle_epi8(v, LoadTable(kExpand.shuffle[m]));
    out = _mm_or_si128(_mm_and_si128(out, LoadTable(kExpand.keep[m])), LoadTable(kExpand.lineEnd[m]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer + to - 16), out);
    nextIsLf = (lf >> 8) & 1;
    from -= 8;
    to -= 8 + kExpand.grown[m];
  }
  // A CR LF split between the last round and the rest: the LF is in place, so
  // its CR goes on its own (the rest would take it for a lone CR).
  if (nextIsLf && from > 0 && buffer[from - 1] == '\r') buffer[--to] = buffer[--from];
}

void JoinLinesByShuffle(char* buffer, size_t& from, size_t& to) {
  if (ProcessorHasSsse3()) ExpandByShuffle(buffer, from, to);
}

// Lone line ends among the sixteen positions from p: a CR without an LF
// after it, or an LF without a CR before it. Reads one byte on either side.
inline __m128i LoneLineEnds(const char* p) {
  const __m128i v = Load(p);
  return _mm_or_si128(_mm_andnot_si128(Equal(Load(p + 1), '\n'), Equal(v, '\r')),
                      _mm_andnot_si128(Equal(Load(p - 1), '\r'), Equal(v, '\n')));
}

inline __m128i LoneLineEndsOrNul(const char* p) { return _mm_or_si128(LoneLineEnds(p), Equal(Load(p), '\0')); }

// Every CR, LF and NUL among the sixteen positions from p.
inline __m128i LineEndsOrNul(const char* p) {
  const __m128i v = Load(p);
  return _mm_or_si128(_mm_or_si128(Equal(v, '\r'), Equal(v, '\n')), Equal(v, '\0'));
}

__attribute__((target("avx2"))) inline __m256i LoadWide(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// LoneLineEnds for 32 positions.
__attribute__((target("avx2"))) inline __m256i LoneLineEndsWide(const char* p) {
  const __m256i v = LoadWide(p);
  const __m256i cr = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r'));
  const __m256i lf = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'));
  return _mm256_or_si256(_mm256_andnot_si256(_mm256_cmpeq_epi8(LoadWide(p + 1), _mm256_set1_epi8('\n')), cr),
                         _mm256_andnot_si256(_mm256_cmpeq_epi8(LoadWide(p - 1), _mm256_set1_epi8('\r')), lf));
}

__attribute__((target("avx2"))) inline __m256i LoneLineEndsOrNulWide(const char* p) {
  return _mm256_or_si256(LoneLineEndsWide(p), _mm256_cmpeq_epi8(LoadWide(p), _mm256_setzero_si256()));
}

// The positions of p[0, 64) that `Test` marks, as bits, bit i for p + i:
// Test compares the sixteen (Mask64) or 32 (Mask64Wide) bytes from its
// argument.
template <__m128i (*Test)(const char*)>
inline uint64_t Mask64(const char* p) {
  uint64_t mask = 0;
  for (int i = 3; i >= 0; --i) mask = mask << 16 | static_cast<unsigned>(_mm_movemask_epi8(Test(p + 16 * i)));
  return mask;
}

template <__m256i (*Test)(const char*)>
__attribute__((target("avx2"))) inline uint64_t Mask64Wide(const char* p) {
  return static_cast<uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(Test(p)))) |
         static_cast<uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(Test(p + 32)))) << 32;
}

// The first position from `at` on that `mask` marks, 64 positions a round
// and one branch for them, while `ahead` bytes past a round can be read.
// True with `at` on it; false with `at` where the rest begins. Inlined into
// a caller compiled for the instruction set of `mask`.
template <typename Mask>
__attribute__((always_inline)) inline bool FindMarked(const char* text, size_t size, size_t ahead, size_t& at,
                                                      Mask mask) {
  for (; at + 64 + ahead <= size; at += 64) {
    if (const uint64_t marked = mask(text + at)) {
      at += static_cast<size_t>(__builtin_ctzll(marked));
      return true;
    }
  }
  return false;
}

// The search of FirstLoneLineEndOrNul, from `at` (at least 1).
bool FindLoneBySse2(const char* text, size_t size, size_t& at) {
  return FindMarked(text, size, 1, at, Mask64<LoneLineEndsOrNul>);
}

__attribute__((target("avx2"))) bool FindLoneWide(const char* text, size_t size, size_t& at) {
  return FindMarked(text, size, 1, at, Mask64Wide<LoneLineEndsOrNulWide>);
}

#else
void JoinLinesByShuffle(char*, size_t&, size_t&) {}
#endif

// Moves n bytes from `from` to `to`, the source read before anything is
// written, so the two may overlap. Short moves without a library call.
inline void MoveBytes(char* to, const char* from, size_t n) {
  auto move = [&](auto word) {
    constexpr size_t kSize = sizeof word;
    decltype(word) head, tail;
    std::memcpy(&head, from, kSize);
    std::memcpy(&tail, from + n - kSize, kSize);
    std::memcpy(to, &head, kSize);
    std::memcpy(to + n - kSize, &tail, kSize);
  };
  if (n >= 16) {
    std::memmove(to, from, n);
  } else if (n >= 8) {
    move(uint64_t{});
  } else if (n >= 4) {
    move(uint32_t{});
  } else if (n >= 2) {
    move(uint16_t{});
  } else if (n == 1) {
    *to = *from;
  }
}

// Number of lone CRs and lone LFs in text[from, size) (CR LF is one line end
// and needs no byte more); a CR at the very end counts as lone.
size_t CountLoneLineEnds(const char* text, size_t from, size_t size) {
  size_t lone = 0;
  for (size_t i = from; i < size; ++i) {
    if (text[i] == '\r') {
      if (i + 1 < size && text[i + 1] == '\n') {
        ++i;
      } else {
        ++lone;
      }
    } else if (text[i] == '\n') {
      ++lone;
    }
  }
  return lone;
}

// Lone CRs and LFs in text[0, size), which holds no NUL; a CR at the end
// counts as lone.
size_t CountLone(const char* t, size_t size) {
  // Counted as CRs + LFs - 2 * (CR LF pairs).
  size_t i = 0;
  size_t lone = 0;
#if QUILLO_VECTOR_JOIN
  if (ProcessorHasAvx2()) lone += CountLineEndsWide(t, size, i);
  // Blocks of sixteen positions whose pairs can be seen (one byte past them is
  // read), counted in byte counters that are summed before they can overflow.
  while (i + 17 <= size) {
    __m128i ends = _mm_setzero_si128(), pairs = _mm_setzero_si128();
    for (int round = 0; round < 255 && i + 17 <= size; ++round, i += 16) {
      const __m128i v = Load(t + i), next = Load(t + i + 1);
      const __m128i cr = Equal(v, '\r');
      ends = _mm_sub_epi8(ends, _mm_or_si128(cr, Equal(v, '\n')));
      pairs = _mm_sub_epi8(pairs, _mm_and_si128(cr, Equal(next, '\n')));
    }
    lone += SumBytes(ends) - 2 * SumBytes(pairs);
  }
  // A pair that straddles into the rest was counted as a CR and a pair (-1):
  // its LF, counted below as lone (+1), evens it out.
#endif
  return lone + CountLoneLineEnds(t, i, size);
}

// Every line end becomes two bytes: a lone CR or LF grows by one, CR LF stays;
// a last line without a line end gets one.
size_t JoinedSize(size_t size, size_t lone, char last) { return size + lone + (size > 0 && !IsLineEnd(last) ? 2 : 0); }

}  // namespace

size_t LengthBeforeNul(std::string_view text) {
  const void* nul = std::memchr(text.data(), '\0', text.size());
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - text.data()) : text.size();
}

size_t JoinedLength(std::string_view text) {
  return JoinedSize(text.size(), CountLone(text.data(), text.size()), text.empty() ? 0 : text.back());
}

void TextMeasure::Add(std::string_view piece) {
  if (cut_) return;
  // One pass where the wide count runs: it stops before the blocks that hold
  // a NUL, and only the rest is searched for it.
  size_t i = 0;
  size_t lone = 0;
#if QUILLO_VECTOR_JOIN
  if (ProcessorHasAvx2()) lone += CountLineEndsWide(piece.data(), piece.size(), i);
#endif
  const size_t before = i + LengthBeforeNul(piece.substr(i));
  cut_ = before < piece.size();
  piece = piece.substr(0, before);
  if (piece.empty()) return;
  // A pair that straddles `i` was counted as a CR and a pair (-1): its LF,
  // counted here as lone (+1), evens it out.
  lone_ += lone + CountLone(piece.data() + i, piece.size() - i);
  // A CR LF split between two pieces was counted as two lone line ends.
  if (last_ == '\r' && piece[0] == '\n') lone_ -= 2;
  last_ = piece.back();
  length_ += piece.size();
}

size_t TextMeasure::JoinedLength() const { return JoinedSize(length_, lone_, last_); }

void JoinLinesInPlace(char* buffer, size_t length, size_t joinedLength) {
  // Filled from the back: every byte moves up by the growth of the text before
  // it, so nothing is overwritten before it is read. Where the two ends meet,
  // the rest is already in place.
  size_t from = length;
  size_t to = joinedLength;
  auto putLineEnd = [&] {
    buffer[--to] = '\n';
    buffer[--to] = '\r';
  };
  if (from > 0 && !IsLineEnd(buffer[from - 1])) putLineEnd();
  JoinLinesByShuffle(buffer, from, to);
  while (from > 0 && from != to) {
    const char last = buffer[from - 1];
    if (last == '\n') {
      --from;
      if (from > 0 && buffer[from - 1] == '\r') --from;  // CR LF is one line end
      putLineEnd();
      continue;
    }
    if (last == '\r') {
      --from;
      putLineEnd();
      continue;
    }
    size_t start = from;
    while (start > 0 && !IsLineEnd(buffer[start - 1])) --start;
    const size_t run = from - start;
    to -= run;
    MoveBytes(buffer + to, buffer + start, run);
    from = start;
  }
}

size_t FirstLoneLineEndOrNul(const char* text, size_t size) {
  if (size == 0) return 0;
  // The first byte has none before it; from the second on, the wide steps see
  // the bytes on either side of each position.
  if (text[0] == '\0' || IsLoneLineEnd(text, 0, size)) return 0;
  size_t at = 1;
#if QUILLO_VECTOR_JOIN
  if (ProcessorHasAvx2() ? FindLoneWide(text, size, at) : FindLoneBySse2(text, size, at)) return at;
#endif
  while (at < size && text[at] != '\0' && !IsLoneLineEnd(text, at, size)) ++at;
  return at;
}

#if QUILLO_VECTOR_JOIN
namespace {

// Copies n bytes, from a text that can be read 128 bytes past their start
// into room for 128 bytes: a run of up to 128 bytes (nearly every line of
// prose) in stores of a fixed count whatever its length, so that lines of
// mixed lengths take the same way. CopyRun takes 16 bytes a store, CopyRunWide
// 32 (AVX2). Lines of 40-100 bytes join about a third faster than with a
// bound of 64; lines of a few bytes, which copy more than they need, a few
// per cent slower.
inline void CopyRun(char* out, const char* from, size_t n) {
  if (n > 128) {
    std::memcpy(out, from, n);
    return;
  }
  for (int i = 0; i < 8; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i), Load(from + 16 * i));
}

__attribute__((target("avx2"))) inline void CopyRunWide(char* out, const char* from, size_t n) {
  if (n > 128) {
    std::memcpy(out, from, n);
    return;
  }
  for (int i = 0; i < 4; ++i) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * i), LoadWide(from + 32 * i));
}

// The bulk of JoinLinesForward, from `at` (at least 1; `from` is where the
// bytes not yet written begin) while 192 bytes can be read from `at` on: the
// bytes between two lone line ends are copied as they are, a CR LF among
// them included, and each lone line end becomes CR LF. The work goes by lines
// rather than by bytes, and no table is looked up.
template <typename LoneMask, typename Copy>
__attribute__((always_inline)) inline void JoinByRuns(const char* text, size_t size, size_t& at, size_t& from,
                                                      char*& out, LoneMask loneMask, Copy copyRun) {
  for (; at + 192 <= size; at += 64) {
    uint64_t mask = loneMask(text + at);
    while (mask != 0) {
      const size_t end = at + static_cast<size_t>(__builtin_ctzll(mask));
      mask &= mask - 1;
      copyRun(out, text + from, end - from);
      out += end - from;
      std::memcpy(out, "\r\n", 2);
      out += 2;
      from = end + 1;
    }
  }
}

void JoinByRunsSse2(const char* text, size_t size, size_t& at, size_t& from, char*& out) {
  JoinByRuns(text, size, at, from, out, Mask64<LoneLineEnds>, CopyRun);
}

__attribute__((target("avx2"))) void JoinByRunsAvx2(const char* text, size_t size, size_t& at, size_t& from,
                                                    char*& out) {
  JoinByRuns(text, size, at, from, out, Mask64Wide<LoneLineEndsWide>, CopyRunWide);
}

// The bulk of JoinLinesForward on processors with AVX-512 VBMI2, 32 bytes a
// round without a branch on where lines end: each lone line end takes two
// slots of the output, the CR put in front of it and the byte itself made an
// LF, every other byte one. Where each byte goes comes from bit operations on
// the round's mask of lone line ends, and one expansion puts the 32 bytes
// there. Short lines, whose ends a branch per line would mispredict, join as
// fast as long ones. From `at` (at least 1, `from` == `at`) while one byte
// past a round can be read; stores 64 bytes a round.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi2,popcnt"))) void JoinByExpandAvx512(
    const char* text, size_t size, size_t& at, size_t& from, char*& out) {
  const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
  constexpr uint64_t kEven = 0x5555555555555555u, kOdd = ~kEven;
  for (; at + 33 <= size; at += 32) {
    const char* p = text + at;
    const __m256i v = LoadWide(p);
    const uint64_t lone = (_mm256_cmpeq_epi8_mask(v, cr) & ~_mm256_cmpeq_epi8_mask(LoadWide(p + 1), lf)) |
                          (_mm256_cmpeq_epi8_mask(v, lf) & ~_mm256_cmpeq_epi8_mask(LoadWide(p - 1), cr));
    // Two bits for each byte, the slot in front of it (set for a lone line
    // end) and its own; the set ones, taken in order, are the output's slots,
    // of which the bytes' own are `own`.
    const uint64_t own = _pext_u64(kOdd, _pdep_u64(lone, kEven) | kOdd);
    const unsigned length = 32 + static_cast<unsigned>(__builtin_popcountll(lone));
    const uint64_t filled = length == 64 ? ~uint64_t{0} : (uint64_t{1} << length) - 1;
    __m512i joined = _mm512_maskz_expand_epi8(own, _mm512_castsi256_si512(v));
    joined = _mm512_mask_mov_epi8(joined, filled & ~own, _mm512_set1_epi8('\r'));
    joined = _mm512_mask_mov_epi8(joined, _pdep_u64(lone, own), _mm512_set1_epi8('\n'));
    _mm512_storeu_si512(out, joined);
    out += length;
  }
  from = at;
}

}  // namespace
#endif

bool JoinPathAvailable(JoinPath path) {
  switch (path) {
    case JoinPath::kBest:
    case JoinPath::kPortable:
      return true;
#if QUILLO_VECTOR_JOIN
    case JoinPath::kSse2:
      return true;
    case JoinPath::kAvx2:
      return ProcessorHasAvx2();
    case JoinPath::kAvx512:
      return ProcessorHasAvx512Vbmi2();
#else
    case JoinPath::kSse2:
    case JoinPath::kAvx2:
    case JoinPath::kAvx512:
      return false;
#endif
  }
  return false;
}

char* JoinLinesForward(const char* text, size_t size, char* out, [[maybe_unused]] JoinPath path) {
  size_t at = 0;
#if QUILLO_VECTOR_JOIN
  if (size > 0 && path != JoinPath::kPortable) {
    // The first byte, which has none before it, on its own.
    size_t from = 0;
    if (IsLoneLineEnd(text, 0, size)) {
      std::memcpy(out, "\r\n", 2);
      out += 2;
      from = 1;
    }
    at = 1;
    if (path == JoinPath::kAvx512 || (path == JoinPath::kBest && ProcessorHasAvx512Vbmi2())) {
      std::memcpy(out, text + from, at - from);
      out += at - from;
      from = at;
      JoinByExpandAvx512(text, size, at, from, out);
    } else if (path == JoinPath::kAvx2 || (path == JoinPath::kBest && ProcessorHasAvx2())) {
      JoinByRunsAvx2(text, size, at, from, out);
    } else {
      JoinByRunsSse2(text, size, at, from, out);
    }
    std::memcpy(out, text + from, at - from);
    out += at - from;
  }
#endif
  for (; at < size; ++at) {
    if (IsLoneLineEnd(text, at, size)) {
      std::memcpy(out, "\r\n", 2);
      out += 2;
    } else {
      *out++ = text[at];
    }
  }
  if (size > 0 && !IsLineEnd(text[size - 1])) {
    *out++ = '\r';
    *out++ = '\n';
  }
  return out;
}

std::string JoinLines(std::string_view raw) {
  const std::string_view text = raw.substr(0, LengthBeforeNul(raw));
  const size_t joined = JoinedLength(text);
  std::string result(joined, '\0');
  std::memcpy(result.data(), text.data(), text.size());
  JoinLinesInPlace(result.data(), text.size(), joined);
  return result;
}

namespace {

// Position of the first CR, LF or NUL in text[from, size), or size: the end
// of a line longer than the window, searched in one pass.
size_t FindLineEndOrNul(const char* text, size_t from, size_t size) {
#if QUILLO_VECTOR_JOIN
  if (FindMarked(text, size, 0, from, Mask64<LineEndsOrNul>)) return from;
#endif
  size_t end = size;
  for (const char c : {'\n', '\r', '\0'}) {
    const void* hit = std::memchr(text + from, c, end - from);
    if (hit) end = static_cast<size_t>(static_cast<const char*>(hit) - text);
  }
  return end;
}

}  // namespace

LinePieces::LinePieces(std::string_view raw, size_t window, const MappedReads* reads)
    : raw_(raw),
      window_(window),
      reads_(reads),
      copied_(reads ? new (std::nothrow) char[window + 1] : nullptr),
      buffer_(new (std::nothrow) char[2 * window + 32]) {}

bool LinePieces::Ready() const { return buffer_ != nullptr && (reads_ == nullptr || copied_ != nullptr); }

LinePiece LinePieces::Stretch(std::string_view stretch, size_t clean) {
  // An LF directly after the clean part's last CR is no lone line end.
  if (clean > 0 && clean < stretch.size() && stretch[clean] == '\n' && stretch[clean - 1] == '\r') ++clean;
  const size_t lone =
      clean >= stretch.size() ? stretch.size() : clean + FirstLoneLineEndOrNul(stretch.data() + clean, stretch.size() - clean);
  if (lone == stretch.size()) {
    // Every line end in it is CR LF already: the stretch is the text, and
    // only a last line without a line end needs one.
    return {stretch, !IsLineEnd(stretch.back())};
  }
  // The lines before the first lone line end are whole already.
  char* buffer = buffer_.get();
  std::memcpy(buffer, stretch.data(), lone);
  const char* joinedEnd = JoinLinesForward(stretch.data() + lone, stretch.size() - lone, buffer + lone);
  return {{buffer, static_cast<size_t>(joinedEnd - buffer)}, false};
}

bool LinePieces::Next(LinePiece* piece) {
  const size_t size = raw_.size();
  if (done_ || at_ >= size) return false;
  const size_t start = at_;
  // The window, and the byte after it, which tells whether a CR at its edge
  // begins a CR LF; copied first when the walk has a copier.
  const size_t seen = std::min(size - start, window_ + 1);
  const char* t = raw_.data() + start;
  if (reads_) {
    reads_->copy(t, seen, copied_.get());
    t = copied_.get();
  }
  size_t limit = std::min(size - start, window_);
  // One pass finds both what needs joining and the NUL. (A CR at the
  // window's edge counts as lone even when an LF follows it: its stretch is
  // then joined, which gets it right.)
  const size_t stop = FirstLoneLineEndOrNul(t, limit);
  const void* nul = stop == limit ? nullptr : std::memchr(t + stop, '\0', limit - stop);
  if (nul) {
    limit = static_cast<size_t>(static_cast<const char*>(nul) - t);
    done_ = true;
  }
  if (limit == 0) return false;
  const size_t clean = std::min(stop, limit);  // bytes known to need no joining
  if (done_ || start + limit == size) {
    done_ = true;
    *piece = Stretch({t, limit}, clean);
    return true;
  }
  // Whole lines: up to the last line end in the window, a CR LF that the
  // window's edge splits taken whole.
  size_t end = limit;
  while (end > 0 && !IsLineEnd(t[end - 1])) --end;
  if (end > 0) {
    if (t[end - 1] == '\r' && end < seen && t[end] == '\n') ++end;
    at_ = start + end;
    *piece = Stretch({t, end}, std::min(clean, end));
    return true;
  }
  // A line longer than the window: viewed where it lies. Its bytes, and
  // likely those of the lines after it, are then read in place: said once,
  // so that the rest of a mapped file can be mapped in one go rather than a
  // fault every few pages.
  const char* r = raw_.data();
  if (reads_ && !readingInPlace_) {
    readingInPlace_ = true;
    if (reads_->willReadInPlace) reads_->willReadInPlace(r + start, size - start);
  }
  end = FindLineEndOrNul(r, start + limit, size);
  if (end == size || r[end] == '\0') {
    done_ = true;
  } else {
    at_ = end + (r[end] == '\r' && end + 1 < size && r[end + 1] == '\n' ? 2 : 1);
  }
  *piece = {raw_.substr(start, end - start), true};
  return true;
}

std::string JoinPieces(LinePieces pieces) {
  std::string text;
  LinePiece piece;
  while (pieces.Next(&piece)) {
    text.append(piece.text);
    if (piece.lineEndAfter) text.append("\r\n");
  }
  return text;
}
