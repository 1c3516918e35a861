#include "encoder/LineJoin.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "SrcLib/uLib/Processor.h"
#include "encoder/VectorScan.h"

namespace {

inline bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Whether text[at] is a lone line end: a CR without an LF after it, or an LF
// without a CR before it (either becomes CR LF when lines are joined).
inline bool IsLoneLineEnd(const char* text, size_t at, size_t size) {
  return (text[at] == '\n' && !(at > 0 && text[at - 1] == '\r')) ||
         (text[at] == '\r' && !(at + 1 < size && text[at + 1] == '\n'));
}

}  // namespace

size_t LengthBeforeNul(std::string_view text) {
  const void* nul = std::memchr(text.data(), '\0', text.size());
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - text.data()) : text.size();
}

size_t FirstLoneLineEndOrNul(const char* text, size_t size, ScanPath path) {
  if (size == 0) return 0;
  // The first byte has none before it; from the second on, the rounds see
  // the bytes on either side of each position.
  if (text[0] == '\0' || IsLoneLineEnd(text, 0, size)) return 0;
  size_t at = 1;
  if (const VectorRounds* rounds = VectorRoundsOf(path); rounds && rounds->findLoneLineEndOrNul(text, size, at)) return at;
  while (at < size && text[at] != '\0' && !IsLoneLineEnd(text, at, size)) ++at;
  return at;
}

char* JoinLinesForward(const char* text, size_t size, char* out, ScanPath path) {
  size_t at = 0;
  if (const VectorRounds* rounds = VectorRoundsOf(path); rounds && size > 0) {
    // The first byte, which has none before it, on its own.
    size_t from = 0;
    if (IsLoneLineEnd(text, 0, size)) {
      std::memcpy(out, "\r\n", 2);
      out += 2;
      from = 1;
    }
    at = 1;
    auto join = rounds->join;
#if QUILLO_SCAN_X86 && defined(__x86_64__)
    if (path == ScanPath::kAvx512 && ProcessorHasAvx512Vbmi2()) {
      std::memcpy(out, text + from, at - from);
      out += at - from;
      from = at;
      join = JoinLinesByExpansion;
    }
#endif
    join(text, size, at, from, out);
    std::memcpy(out, text + from, at - from);
    out += at - from;
  }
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
  if (const VectorRounds* rounds = VectorRoundsOf(BestScanPath()); rounds && rounds->findLineEndOrNul(text, size, from)) {
    return from;
  }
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
