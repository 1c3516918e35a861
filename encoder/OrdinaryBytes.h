// Writing the bytes that are not part of an escape: below 0x80 as they are,
// 0x80-0xFF as the two UTF-8 bytes of that ISO-8859-1 character, or either as
// hex pairs. With the text read as UTF-8, a well-formed sequence is passed on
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

// Every byte's output, padded to eight bytes so that one store writes it,
// with its length: UTF-8 (1 or 2 bytes) or hex ("41 ", "C3 A9 ").
struct OrdinaryForm {
  char bytes[8];
  size_t length;
};

// The forms of bytes read as ISO-8859-1 (`latin1`), or each byte as it stands.
constexpr std::array<OrdinaryForm, 256> MakeOrdinaryForms(bool hex, bool latin1) {
  std::array<OrdinaryForm, 256> table{};
  for (int b = 0; b < 256; ++b) {
    // 0xxxxxxx, or 110000xx 10xxxxxx for 0x80-0xFF.
    const bool expand = latin1 && b >= 0x80;
    const int utf8[2] = {expand ? 0xC0 | (b >> 6) : b, 0x80 | (b & 0x3F)};
    const size_t count = expand ? 2 : 1;
    for (size_t i = 0; i < count; ++i) {
      if (hex) {
        for (int j = 0; j < 3; ++j) table[b].bytes[3 * i + j] = kHexPairs.pair[utf8[i]][j];
      } else {
        table[b].bytes[i] = static_cast<char>(utf8[i]);
      }
    }
    table[b].length = hex ? 3 * count : count;
  }
  return table;
}

inline constexpr std::array<OrdinaryForm, 256> kOrdinaryUtf8 = MakeOrdinaryForms(false, true);
inline constexpr std::array<OrdinaryForm, 256> kOrdinaryHex = MakeOrdinaryForms(true, true);
inline constexpr std::array<OrdinaryForm, 256> kAsItStandsHex = MakeOrdinaryForms(true, false);

// Writes the forms of bytes[0..count) to `out`, each byte from 0x80 as an
// ISO-8859-1 character, and returns the new end. A table look-up rather than
// a branch, which text with many bytes from 0x80 would mispredict. Stores up
// to seven bytes past the end.
inline char* WriteOrdinaryBytes(const unsigned char* bytes, size_t count, bool hexOutput, char* out) {
  const OrdinaryForm* forms = hexOutput ? kOrdinaryHex.data() : kOrdinaryUtf8.data();
  for (size_t i = 0; i < count; ++i) {
    const OrdinaryForm& form = forms[bytes[i]];
    std::memcpy(out, form.bytes, 8);
    out += form.length;
  }
  return out;
}

// bytes[0..count) as they stand, or as their hex pairs. Stores up to seven
// bytes past the end.
inline char* WriteBytesAsTheyStand(const unsigned char* bytes, size_t count, bool hexOutput, char* out) {
  if (!hexOutput) {
    std::memcpy(out, bytes, count);
    return out + count;
  }
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(out, kAsItStandsHex[bytes[i]].bytes, 4);
    out += 3;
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
// `charset`, raw or as hex pairs, and returns the new end. With kUtf8 the
// bytes around the run decide whether its first and last bytes belong to a
// well-formed sequence: the run may begin or end inside one. Stores up to
// seven bytes past the end.
inline char* WriteOrdinaryText(const unsigned char* t, size_t size, size_t at, size_t count, Charset charset,
                               bool hexOutput, char* out) {
  if (charset == Charset::kLatin1) return WriteOrdinaryBytes(t + at, count, hexOutput, out);
  const size_t end = at + count;
  const OrdinaryForm* forms = hexOutput ? kOrdinaryHex.data() : kOrdinaryUtf8.data();
  size_t i = at;
  if (const size_t tail = WellFormedTailAt(t, at, size)) {
    const size_t kept = tail < count ? tail : count;
    out = WriteBytesAsTheyStand(t + i, kept, hexOutput, out);
    i += kept;
  }
  while (i < end) {
    const size_t length = t[i] < 0x80 ? 0 : WellFormedLength(t, i, size);
    if (length == 0) {
      const OrdinaryForm& form = forms[t[i]];
      std::memcpy(out, form.bytes, 8);
      out += form.length;
      ++i;
      continue;
    }
    const size_t kept = length < end - i ? length : end - i;
    out = WriteBytesAsTheyStand(t + i, kept, hexOutput, out);
    i += kept;
  }
  return out;
}
