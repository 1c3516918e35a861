// Writing the bytes that are not part of an escape: below 0x80 as they are,
// 0x80-0xFF as the two UTF-8 bytes of that ISO-8859-1 character. With the text read as UTF-8, a well-formed sequence is passed on
// as it stands instead, and only the other bytes from 0x80 are ISO-8859-1.
//
// This is the portable form of the one writer of ordinary bytes; the vector
// paths write whole blocks their own way (OrdinaryRuns.inc) and come here for
// every byte they cannot decide.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "encoder/Utf8.h"

// How the bytes from 0x80 that are not part of an escape are read.
enum class Charset : uint8_t {
  kLatin1,  // each one an ISO-8859-1 character (the default)
  kUtf8,    // a well-formed UTF-8 sequence as it stands, any other byte as ISO-8859-1
};

// Every byte's UTF-8 as an ISO-8859-1 character, padded to two bytes so that
// one store writes it, with its length; four bytes in all, so that a byte's
// form is found by a scaled index.
struct OrdinaryForm {
  char bytes[2];
  uint16_t length;
};
static_assert(sizeof(OrdinaryForm) == 4);
constexpr std::array<OrdinaryForm, 256> MakeOrdinaryForms() {
  std::array<OrdinaryForm, 256> table{};
  for (int b = 0; b < 256; ++b) {
    // 0xxxxxxx, or 110000xx 10xxxxxx for 0x80-0xFF.
    table[b].bytes[0] = static_cast<char>(b < 0x80 ? b : 0xC0 | (b >> 6));
    table[b].bytes[1] = static_cast<char>(0x80 | (b & 0x3F));
    table[b].length = b < 0x80 ? 1 : 2;
  }
  return table;
}
inline constexpr std::array<OrdinaryForm, 256> kOrdinaryUtf8 = MakeOrdinaryForms();

// Writes the forms of bytes[0..count) to `out`, each byte from 0x80 as an
// ISO-8859-1 character, and returns the new end. A table look-up rather than
// a branch, which text with many bytes from 0x80 would mispredict. Stores up
// to one byte past the end.
inline char* WriteOrdinaryBytes(const unsigned char* bytes, size_t count, char* out) {
  for (size_t i = 0; i < count; ++i) {
    const OrdinaryForm& form = kOrdinaryUtf8[bytes[i]];
    std::memcpy(out, form.bytes, 2);
    out += form.length;
  }
  return out;
}

// The well-formed UTF-8 sequences by their first byte: the length, and the
// range the second byte must lie in (the rest lie in 0x80-0xBF). Length 0
// for a byte that begins none: below 0x80 (not a sequence of more than one
// byte), a continuation byte, 0xC0, 0xC1 (overlong) and 0xF5-0xFF (above
// U+10FFFF). 0xE0 and 0xF0 narrow the second byte against overlong forms,
// 0xED against surrogates, 0xF4 against values above U+10FFFF.
struct Utf8Lead {
  unsigned char length, low, high;
};
constexpr std::array<Utf8Lead, 256> MakeUtf8Leads() {
  std::array<Utf8Lead, 256> table{};
  for (int b = 0xC2; b <= 0xF4; ++b) {
    table[b] = {static_cast<unsigned char>(b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4), 0x80, 0xBF};
  }
  table[0xE0].low = 0xA0;
  table[0xED].high = 0x9F;
  table[0xF0].low = 0x90;
  table[0xF4].high = 0x8F;
  return table;
}
inline constexpr std::array<Utf8Lead, 256> kUtf8Leads = MakeUtf8Leads();

inline bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed sequence that begins at t[at] and ends
// before t[size], or 0 when none begins there.
inline size_t WellFormedLength(const unsigned char* t, size_t at, size_t size) {
  const Utf8Lead lead = kUtf8Leads[t[at]];
  if (lead.length == 0 || size - at < lead.length) return 0;
  if (t[at + 1] < lead.low || t[at + 1] > lead.high) return 0;
  for (size_t i = 2; i < lead.length; ++i) {
    if (!IsContinuationByte(t[at + i])) return 0;
  }
  return lead.length;
}

// How many of the bytes from t[at] on (at most 3) end a well-formed sequence
// that began before `at`: 0 unless t[at] is a continuation byte whose
// nearest byte before it that is none begins such a sequence, reaching `at`.
inline size_t WellFormedTailAt(const unsigned char* t, size_t at, size_t size) {
  if (at == 0 || !IsContinuationByte(t[at])) return 0;
  size_t lead = at - 1;
  while (lead > 0 && at - lead < 3 && IsContinuationByte(t[lead])) --lead;
  const size_t length = WellFormedLength(t, lead, size);
  return lead + length > at ? lead + length - at : 0;
}

// Writes the ordinary bytes t[at, at + count) of the text t[0, size) by
// `charset` and returns the new end. With kUtf8 the bytes around the run
// decide whether its first and last bytes belong to a well-formed sequence:
// the run may begin or end inside one. Stores up to one byte past the end.
inline char* WriteOrdinaryText(const unsigned char* t, size_t size, size_t at, size_t count, Charset charset,
                               char* out) {
  if (charset == Charset::kLatin1) return WriteOrdinaryBytes(t + at, count, out);
  const size_t end = at + count;
  size_t i = at;
  if (const size_t tail = WellFormedTailAt(t, at, size)) {
    const size_t kept = tail < count ? tail : count;
    std::memcpy(out, t + i, kept);
    out += kept;
    i += kept;
  }
  while (i < end) {
    const size_t length = t[i] < 0x80 ? 0 : WellFormedLength(t, i, size);
    if (length == 0) {
      const OrdinaryForm& form = kOrdinaryUtf8[t[i]];
      std::memcpy(out, form.bytes, 2);
      out += form.length;
      ++i;
      continue;
    }
    const size_t kept = length < end - i ? length : end - i;
    std::memcpy(out, t + i, kept);
    out += kept;
    i += kept;
  }
  return out;
}
