// A deliberately simple second implementation of quillo's parsers, for tests
// and fuzz targets to compare the product with. Each function follows its rule
// step by step: positions count from 1, a search for a closing character runs
// from its start to the end of the text every time, and there is no fast path,
// no buffer and no cache. Slow on purpose (the scan is quadratic on unclosed
// escapes); it shares no code with the product.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oracle {

// --- Character search -------------------------------------------------------

// Upper-case form of byte `c`: a-z to A-Z, and the letters of code page 1252
// (0xE0-0xFE except 0xF7 down by 0x20; 0x9A, 0x9C, 0x9E down by 0x10; 0xFF to
// 0x9F). Every other byte keeps its value.
unsigned char UpperCase(unsigned char c);

// Position (from 1) of the first `c` at or after `start`; 0 when there is none.
// Throws std::invalid_argument("Assertion failure") for a start below 1.
int32_t FindChar(std::string_view text, char c, int32_t start);

// As FindChar, comparing upper-case forms; a start below 1 counts as 1.
int32_t FindCharNoCase(std::string_view text, char c, int32_t start);

// FindCharNoCase when `noCase` is set, FindChar otherwise.
int32_t FindCharFrom(char c, std::string_view text, bool noCase, int32_t start);

// --- Numbers ----------------------------------------------------------------

// The hex rule: at least one hex digit and nothing else, accumulated into 32
// bits, refused when a digit arrives while the value is above 0x0FFFFFFF.
// The 32 bits, or nothing when the text is not such a number.
std::optional<uint32_t> HexValue(std::string_view text);

// HexValue read as a signed 32-bit number; -1 when the text is not a number.
int32_t HexToInt(std::string_view text);

// The number N that the text between "&#" and ";" of a decimal reference
// gives: blanks, an optional sign, then decimal digits or hex digits after
// "$", "x", "X", "0x" or "0X". 0 when the text is invalid.
int32_t DecimalRule(std::string_view text);

// N of DecimalRule written as the body of the escape: upper-case hex with at
// least four digits, a negative N as its eight-digit two's complement.
std::string DecimalBody(std::string_view text);

// --- Encoding ---------------------------------------------------------------

// Each byte as two upper-case hex digits and a blank.
std::string HexBytes(std::string_view bytes);

// The UTF-8 bytes of `codePoint` (one to four bytes up to 0x1FFFFF, five or
// six bytes from 0x200000 on), or their HexBytes when `hexOutput` is set.
std::string EncodeCodePoint(int32_t codePoint, bool hexOutput);

// The whole output of a run that encodes `text`: accepted escapes as the UTF-8
// bytes of their code point (only while `utf8Output` is set), other bytes below
// 0x80 as they are, bytes 0x80-0xFF as their ISO-8859-1 code point. With
// `joinSurrogates`, an accepted escape of a high surrogate directly followed
// by an accepted escape of a low one gives the one code point of the pair.
// With `utf8Text`, a byte from 0x80 that begins a well-formed UTF-8 sequence
// passes on with the whole sequence as it stands; only the other bytes from
// 0x80 are ISO-8859-1 code points.
// When `acceptedAt` is given, the place of each accepted escape's first byte
// (from 0) is added to it.
std::string EncodeInput(std::string_view text, bool hexOutput, bool utf8Output, bool joinSurrogates = false,
                        bool utf8Text = false, std::vector<size_t>* acceptedAt = nullptr);

// The forms of the other direction, in the order of QUILLO_ESCAPE_* from 1.
enum class EscapeForm { kJson = 1, kBraced, kHtml, kDecimal, kUnicode };

// The escape of `codePoint` in `form`, written plainly: "\u%04x" (a
// surrogate pair above U+FFFF), "\u{%x}", "&#x%x;", "&#%u;", "U+%04X"
// ("U+{%X}" above U+FFFF).
std::string EscapeOf(EscapeForm form, uint32_t codePoint);

// `text` written in `form`: the first byte of every escape that EncodeInput
// accepts, and every character from U+0080 (with `utf8Text` a well-formed
// sequence is one character, every other byte from 0x80 the ISO-8859-1
// character of its value), as EscapeOf; every other byte as it is.
std::string EscapeText(std::string_view text, EscapeForm form, bool utf8Text);

// The characters of `text` as UTF-8, read as EscapeText reads them, escapes
// and all: what decoding EscapeText's output gives back.
std::string TextCharacters(std::string_view text, bool utf8Text);

// --- Command line -----------------------------------------------------------

// The text trimmed of bytes 0x00-0x20 at both ends, then without one pair of
// enclosing quotes (both '"' or both '\'') if at least two bytes remain.
std::string Dequote(std::string_view text);

// True for the lead byte of a two-byte character.
using LeadBytePredicate = bool (*)(unsigned char c);

// The arguments that follow the program's path in `commandLine`, split by the
// command-line rules. The line ends at its first NUL, as a C string does.
std::vector<std::string> SplitCommandLine(std::string_view commandLine, LeadBytePredicate isLeadByte = nullptr);

// --- Input file -------------------------------------------------------------

// The lines of `bytes` (which hold no NUL): CR LF, a lone CR and a lone LF each
// end one line; a last line without a line end still counts.
std::vector<std::string> SplitLines(std::string_view bytes);

// The loaded text made of a file's bytes: cut before the first NUL, split into
// lines, every line followed by CR LF.
std::string LoadedText(std::string_view fileBytes);

}  // namespace oracle
