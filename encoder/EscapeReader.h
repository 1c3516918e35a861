// The one reader of escapes: fed the bytes after a prefix's first byte, it
// decides the escape at the first byte that settles it, and can stop at the
// end of any piece of the text and go on with the next, so that an escape of
// any length ("\u{" and a million zeros, then "41}") costs no memory.
//
// That is possible because everything an escape still open has read can be
// written again from its state: the bytes an open escape holds are its
// prefix, blanks, a sign, a radix mark, zeros and at most ten significant
// digits. None of them but the prefix's first can begin a prefix, so a
// rejected escape gives them back as ordinary bytes and the scan goes on at
// the byte that decided it, and no byte is read twice.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encoder/OutputSink.h"

struct EscapeReader {
  enum Stage : uint8_t {
    kNone,            // no escape open: the scan stands between escapes
    kFirst,           // the first byte of a prefix (\, U or &)
    kPrefix,          // a whole prefix (\u, \x, U+ or &#)
    kPlain,           // one to three characters of the four-character form
    kHex,             // hex digits up to the closer ("{", "[", "&#x", or a radix mark)
    kDecimalStart,    // "&#" and blanks: a sign, a radix mark or digits to come
    kDecimalSigned,   // a sign after them
    kDecimalZero,     // a "0" that may begin "0x" or be a leading zero
    kDecimalDigits,   // decimal digits up to the ";"
    kAccepted,        // decided: the escape stands for `value`
    kRejected,        // decided: what it read is ordinary text
  };
  Stage stage = kNone;
  char opener[3] = {};     // the prefix and the character that chose the form, as written
  uint8_t openerLength = 0;
  char closer = 0;         // '}', ']' or ';'; 0 for the four-character form
  uint64_t blanks = 0;     // leading blanks of a decimal reference
  char sign = 0;           // '+', '-' or 0
  char mark[2] = {};       // "$", "x", "X", "0x" or "0X" of a decimal reference
  uint8_t markLength = 0;
  uint64_t zeros = 0;      // leading zeros of the digits
  char digits[10] = {};    // the significant digits as written (all four of the plain form)
  uint8_t digitCount = 0;
  uint32_t value = 0;      // of the significant digits; once accepted, the code point (1 to 0x7FFFFFFF)
  // Not state but how decided escapes are written: an accepted one as its
  // own bytes, the first marked (EscapeForms.h), when the text is to be
  // escaped rather than decoded. Kept when the reader is reset.
  bool asText = false;
};

inline bool EscapeOpen(const EscapeReader& escape) {
  return escape.stage != EscapeReader::kNone && escape.stage < EscapeReader::kAccepted;
}

// Opens an escape at its prefix's first byte `c` (MayStartPrefix(c)).
void OpenEscape(EscapeReader& escape, unsigned char c);

// Feeds bytes[at, size) to the open escape until it is decided (kAccepted or
// kRejected). Returns where the scan goes on: the byte after an accepted
// escape, the byte that rejected one (which the escape did not take), or
// `size` with the escape still open when the bytes ran out first.
size_t FeedEscape(EscapeReader& escape, const unsigned char* bytes, size_t at, size_t size);

// Decides the open escape at the end of the text: the four-character form with
// two or three characters is accepted, as at the end of a text; every other
// form is rejected.
void EndEscape(EscapeReader& escape);

// Writes a decided escape through `sink`: an accepted
// one's code point as UTF-8 (with `asText`, its bytes, the first after
// kEscapeMark), a rejected one's bytes as ordinary text, in the order they
// were written. Leaves no escape open.
void WriteDecidedEscape(EscapeReader& escape, OutputSink& sink);
