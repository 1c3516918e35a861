#include "encoder/SurrogatePairs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "encoder/ScanSteps.h"

// The pairs are joined in the encoded bytes rather than in the scan, so that
// every path of the scan, and every way it has of writing escapes several at
// a time, gets the same join from one piece of code. That is exact:
// - bytes of the text below 0x80 pass as themselves, and bytes 0x80-0xFF
//   become C2 or C3 and a byte from 0x80-0xBF, so the byte ED can only be the
//   lead byte of an escape's code point from U+D000 to U+DFFF; "ED A0-AF" is
//   then a high surrogate and "ED B0-BF" a low one;
// - every byte of the text that is not part of an accepted escape writes at
//   least one byte, so two escapes stand directly side by side in the text
//   exactly when their bytes do in the output.
// Hex output is the same bytes as groups "ED ", which can only begin at the
// start of a group: the third character of every group is a blank.

namespace {

// The bytes of a pair, each between its two bounds.
constexpr unsigned char kPairMin[6] = {0xED, 0xA0, 0x80, 0xED, 0xB0, 0x80};
constexpr unsigned char kPairMax[6] = {0xED, 0xAF, 0xBF, 0xED, 0xBF, 0xBF};
constexpr size_t kRawPairSize = 6;
constexpr size_t kHexPairSize = 18;

// The hex digits that the encoder writes: 0-9 and A-F.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool InPair(size_t index, int byte) { return byte >= kPairMin[index] && byte <= kPairMax[index]; }

// Whether the `count` bytes at `p` (at most a pair's size) can begin the
// bytes of a pair; with a pair's size, whether they are one.
bool MayBeginPair(const char* p, size_t count, bool hexOutput) {
  for (size_t i = 0; i < count; ++i) {
    if (!hexOutput) {
      if (!InPair(i, static_cast<unsigned char>(p[i]))) return false;
      continue;
    }
    const size_t byte = i / 3;
    const int high = DigitValue(p[i - i % 3]);
    switch (i % 3) {
      case 0:
        if (high < 0 || high < kPairMin[byte] >> 4 || high > kPairMax[byte] >> 4) return false;
        break;
      case 1: {
        const int low = DigitValue(p[i]);
        if (low < 0 || !InPair(byte, high << 4 | low)) return false;
        break;
      }
      default:
        if (p[i] != ' ') return false;
    }
  }
  return true;
}

// Writes the code point of the pair at `p` over the start of `out`; returns
// the end of what it wrote.
char* WriteJoined(const char* p, bool hexOutput, char* out) {
  unsigned char bytes[6];
  for (size_t i = 0; i < 6; ++i) {
    bytes[i] = static_cast<unsigned char>(hexOutput ? DigitValue(p[3 * i]) << 4 | DigitValue(p[3 * i + 1]) : p[i]);
  }
  const uint32_t high = (bytes[1] & 0x0Fu) << 6 | (bytes[2] & 0x3Fu);  // high - 0xD800
  const uint32_t low = (bytes[4] & 0x0Fu) << 6 | (bytes[5] & 0x3Fu);   // low - 0xDC00
  const uint32_t codePoint = 0x10000 + (high << 10) + low;
  const unsigned char utf8[4] = {static_cast<unsigned char>(0xF0 | codePoint >> 18),
                                 static_cast<unsigned char>(0x80 | (codePoint >> 12 & 0x3F)),
                                 static_cast<unsigned char>(0x80 | (codePoint >> 6 & 0x3F)),
                                 static_cast<unsigned char>(0x80 | (codePoint & 0x3F))};
  if (!hexOutput) {
    std::memcpy(out, utf8, 4);
    return out + 4;
  }
  for (size_t i = 0; i < 4; ++i) std::memcpy(out + 3 * i, scan_steps::kHexPairs.pair[utf8[i]], 3);
  return out + 12;
}

// The encoder writes into a buffer of its own; each time it fills, the pairs
// in it are joined and the joined bytes copied on to the caller's sink.
constexpr size_t kJoinBufferSize = 16 * 1024;
static_assert(kJoinBufferSize >= kMaxPieceSize + kHexPairSize);

struct Joiner {
  OutputSink own;
  OutputSink* onward;
  bool hexOutput;
};

void CopyOnward(OutputSink& sink, const char* bytes, size_t count) {
  while (count > 0) {
    if (sink.pos == sink.end) sink.drain(sink);
    const size_t chunk = std::min(count, static_cast<size_t>(sink.end - sink.pos));
    std::memcpy(sink.pos, bytes, chunk);
    sink.pos += chunk;
    bytes += chunk;
    count -= chunk;
  }
}

void PassOn(Joiner& joiner, bool final) {
  OutputSink& own = joiner.own;
  char* rest;
  char* joinedEnd = JoinSurrogatePairs(own.begin, own.pos, joiner.hexOutput, final, &rest);
  CopyOnward(*joiner.onward, own.begin, static_cast<size_t>(joinedEnd - own.begin));
  // What may begin a pair goes back to the start, to be joined with the
  // bytes that follow it.
  const size_t kept = static_cast<size_t>(own.pos - rest);
  std::memmove(own.begin, rest, kept);
  own.pos = own.begin + kept;
}

}  // namespace

char* JoinSurrogatePairs(char* begin, char* end, bool hexOutput, bool final, char** rest) {
  const char lead = hexOutput ? 'E' : '\xED';
  const size_t pairSize = hexOutput ? kHexPairSize : kRawPairSize;
  char* in = begin;   // next byte to look at
  char* out = begin;  // end of the joined bytes; never past `in`
  for (;;) {
    char* found = static_cast<char*>(std::memchr(in, lead, static_cast<size_t>(end - in)));
    if (!found) found = end;
    if (out != in) std::memmove(out, in, static_cast<size_t>(found - in));
    out += found - in;
    in = found;
    if (in == end) break;
    const size_t left = static_cast<size_t>(end - in);
    if (left >= pairSize && MayBeginPair(in, pairSize, hexOutput)) {
      out = WriteJoined(in, hexOutput, out);
      in += pairSize;
      continue;
    }
    if (left < pairSize && !final && MayBeginPair(in, left, hexOutput)) {
      *rest = in;
      return out;
    }
    *out++ = *in++;
  }
  *rest = end;
  return out;
}

void EncodeTextJoiningSurrogates(std::string_view text, bool hexOutput, bool acceptEscapes, OutputSink& sink,
                                 EncodeFunction encode) {
  char buffer[kJoinBufferSize];
  Joiner joiner{{buffer, buffer, buffer + kJoinBufferSize,
                 [](OutputSink& own) { PassOn(*static_cast<Joiner*>(own.context), false); }, nullptr},
                &sink,
                hexOutput};
  joiner.own.context = &joiner;
  encode(text, hexOutput, acceptEscapes, joiner.own);
  PassOn(joiner, true);
}
