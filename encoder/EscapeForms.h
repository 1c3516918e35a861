// The other direction: a text's characters written as escapes, every one
// from U+0080 in the form asked for and every other byte as it is, such that
// decoding the result gives the text's characters back.
//
// The scan finds the escapes that decoding would accept and, in this
// direction, writes each as its own bytes with its first byte marked
// (EscapeReader's `asText`); every other byte it writes as decoding
// does, as the UTF-8 of the character it is read as. What it writes is
// then always well-formed UTF-8 and marks, and EscapeCharacters turns it into
// the escaped text. The marked first byte ("\", "U" or "&") is written as an
// escape too, so that decoding takes it as that character and the rest of the
// escape as ordinary text.
#pragma once

#include <cstddef>
#include <cstdint>

struct VectorRounds;

enum class EscapeForm : uint8_t {
  kNone,     // decoding (the default)
  kJson,     // \u00e9, and a surrogate pair above U+FFFF: \ud83d\ude00
  kBraced,   // \u{e9}
  kHtml,     // &#xe9;
  kDecimal,  // &#233;
  kUnicode,  // U+00E9, and braces above U+FFFF: U+{1F600}
};

// The byte that marks an accepted escape's first byte in the scan's output
// in this direction: one that UTF-8 never holds.
inline constexpr unsigned char kEscapeMark = 0xFF;

// A character or mark of the scan's output in this direction, which begins
// with `lead` (from 0x80): how many bytes it has. The scan writes only whole,
// well-formed sequences, and a mark and the byte it marks.
inline size_t ScannedLength(unsigned char lead) {
  return lead == kEscapeMark ? 2 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The code point of the character or mark of `length` bytes at `bytes`:
// that of the sequence, or the byte that a mark marks.
inline uint32_t ScannedCodePoint(const unsigned char* bytes, size_t length) {
  if (bytes[0] == kEscapeMark) return bytes[1];
  uint32_t codePoint = bytes[0] & (0x7Fu >> length);
  for (size_t k = 1; k < length; ++k) codePoint = codePoint << 6 | (bytes[k] & 0x3Fu);
  return codePoint;
}

// The most bytes that EscapeCharacters writes for each byte it reads
// ("\u{7ff}" for two).
inline constexpr size_t kEscapedPerByte = 4;

// Writes bytes[0, count) (the scan's output in this direction) escaped in
// `form` (not kNone) at `out` and returns the end; `*taken` is how many bytes
// it took. Unless `final`, a character or mark that the bytes' end cuts short
// is left for the bytes that follow. Runs of ASCII are found by `rounds` (a
// vector path's; byte by byte when null).
char* EscapeCharacters(EscapeForm form, const VectorRounds* rounds, const unsigned char* bytes, size_t count,
                       bool final, size_t* taken, char* out);
