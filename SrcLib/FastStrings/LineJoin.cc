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
#endif

}  // namespace

size_t LengthBeforeNul(std::string_view text) {
  const void* nul = std::memchr(text.data(), '\0', text.size());
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - text.data()) : text.size();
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
