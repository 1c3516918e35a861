// What the scan of a text shares with every part of it: the text, the
// closers of the escapes, and the bytes that may begin one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encoder/OrdinaryBytes.h"

// The closers that end brace, bracket and reference escapes.
enum Closer { kBrace, kBracket, kSemicolon, kCloserCount };

// A text the scan reads, and how: the bytes from 0x80 that are not part of
// an escape are written by `charset`.
struct ScanText {
  const char* text;
  size_t size;
  Charset charset;
  // Accepted escapes are written as their own bytes (EscapeReader's
  // `asText`): the vector paths then decode none themselves.
  bool escapesAsText = false;
};

// True for the first byte of a prefix: '\' of "\u" and "\x", 'U' of "U+",
// '&' of "&#".
inline bool MayStartPrefix(unsigned char c) { return c == '\\' || c == 'U' || c == '&'; }
