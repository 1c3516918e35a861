// UTF-8 and hex rendering of code points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Writes the UTF-8 bytes of `codePoint` (1 to 0x7FFFFFFF, or an ISO-8859-1
// byte 0x80-0xFF) to `out` and returns how many (1 to 6). Values from 0x200000
// take the five- and six-byte forms of the original 31-bit UTF-8; surrogates and
// values above 0x10FFFF are encoded like their neighbours.
size_t Utf8Bytes(int32_t codePoint, char out[6]);

// Each byte of `bytes` as two upper-case hex digits and a blank.
std::string HexBytes(std::string_view bytes);

// Writes HexBytes of bytes[0..count) to `out` (3 * count bytes) and returns the
// end. May store one byte past the end.
char* WriteHexBytes(const unsigned char* bytes, size_t count, char* out);

// The UTF-8 bytes of `codePoint`, or their HexBytes when `hexOutput` is set.
std::string EncodeCodePoint(int32_t codePoint, bool hexOutput);
