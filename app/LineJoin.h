// The lines of an input file joined again, each followed by CR LF.
// CR LF, a lone CR and a lone LF each end one line; a last line without a line
// end still counts; the text stops at its first NUL.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Length of `text` up to its first NUL.
size_t LengthBeforeNul(std::string_view text);

// Length of `text` (which holds no NUL) once its lines are joined with CR LF.
size_t JoinedLength(std::string_view text);

// Measures a text as it is read, piece after piece, each while it is still in
// the cache: where its first NUL is and how long it is once its lines are
// joined. Equal to LengthBeforeNul and JoinedLength of the whole text, one
// pass over each piece instead of two over all of it.
class TextMeasure {
 public:
  // The next bytes of the text; nothing from its first NUL on counts.
  void Add(std::string_view piece);
  // Bytes before the first NUL.
  size_t Length() const { return length_; }
  // JoinedLength of those bytes.
  size_t JoinedLength() const;

 private:
  size_t length_ = 0;
  size_t lone_ = 0;  // lone CRs and LFs so far
  char last_ = 0;    // the last byte counted
  bool cut_ = false;  // a NUL was met
};

// Joins the lines of buffer[0..length) in place; `joinedLength` is
// JoinedLength of those bytes and the buffer must have room for it.
void JoinLinesInPlace(char* buffer, size_t length, size_t joinedLength);

// The loaded text made of `raw`: cut at the first NUL, lines joined with CR LF.
std::string JoinLines(std::string_view raw);
