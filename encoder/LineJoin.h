// The lines of an input file joined again, each followed by CR LF.
// CR LF, a lone CR and a lone LF each end one line; a last line without a line
// end still counts; the text stops at its first NUL.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "encoder/Scanner.h"

// Length of `text` up to its first NUL.
size_t LengthBeforeNul(std::string_view text);

// Writes text[0, size) (which holds no NUL) with its lines joined at `out`,
// front to back, by `path` (one that ScanPathAvailable reports), and returns
// the end of what it wrote. `out` must have room for 2 * size + 2 bytes and
// 16 more, and must not overlap the text.
char* JoinLinesForward(const char* text, size_t size, char* out, ScanPath path = BestScanPath());

// Position of the first lone CR or LF in text[0, size) (a CR at the very end
// counts as lone) or of the first NUL, whichever comes first; size when there
// is neither. By `path`, as JoinLinesForward.
size_t FirstLoneLineEndOrNul(const char* text, size_t size, ScanPath path = BestScanPath());

// A piece of a loaded text, as LinePieces gives it.
struct LinePiece {
  std::string_view text;
  // The loaded text goes on with a CR LF that `text` does not hold: `text` is
  // the rest of a line, viewed where it lies.
  bool lineEndAfter = false;
};

// How many bytes of a file LinePieces takes at a time: stretches of whole
// lines up to this long are joined in a buffer that stays in the cache.
inline constexpr size_t kLineWindow = 64 * 1024;

// How a walk reads file bytes that lie in memory it does not own (a mapped
// file's pages, whose first touch can cost more than reading the file).
struct MappedReads {
  // Copies `count` bytes from `from` to `into`: the same bytes as memcpy.
  void (*copy)(const char* from, size_t count, char* into);
  // Told that bytes[from, from + count) will be read where they lie: a hint.
  void (*willReadInPlace)(const char* from, size_t count);
};

// The loaded text of a file's bytes (JoinLines of them) in pieces, one after
// the other, without a copy of the whole: a stretch of whole lines is viewed
// where it lies when each of its lines already ends in CR LF, and is joined
// in a buffer of the walk's own otherwise; a line longer than the window is
// viewed where it lies, its line end given apart. Pieces end at line ends,
// which no escape can hold, so each piece can be encoded on its own.
// Given `reads`, each window is first copied by it into a buffer of the
// walk's own, where its stretch is then viewed or joined: only from a line
// longer than the window on is the text read where it lies, and `reads` is
// told so once. A piece lives until the next is asked for.
class LinePieces {
 public:
  explicit LinePieces(std::string_view raw, size_t window = kLineWindow, const MappedReads* reads = nullptr);
  // Whether the walk has its buffers: false when memory ran out, and then
  // it must not be walked.
  bool Ready() const;
  // The next piece; false once the text is done.
  bool Next(LinePiece* piece);

 private:
  // The piece made of `stretch`, which is the end of the text or ends with a
  // line end, and holds no NUL; its first `clean` bytes are known to hold no
  // lone line end.
  LinePiece Stretch(std::string_view stretch, size_t clean);

  std::string_view raw_;
  size_t window_;
  const MappedReads* reads_;
  std::unique_ptr<char[]> copied_;  // with reads_: a window and the byte after it
  bool readingInPlace_ = false;     // reads_ was told that the rest is read where it lies
  size_t at_ = 0;  // where the next piece begins
  bool done_ = false;
  std::unique_ptr<char[]> buffer_;  // a joined stretch: 2 * (window_ + 1) + 2 bytes and slack
};
