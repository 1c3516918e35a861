#include "encoder/EscapeMap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "SrcLib/FastStrings/LineJoin.h"
#include "encoder/Escapes.h"
#include "encoder/Utf8.h"

namespace {

bool IsHighSurrogate(uint32_t v) { return v >= 0xD800 && v <= 0xDBFF; }
bool IsLowSurrogate(uint32_t v) { return v >= 0xDC00 && v <= 0xDFFF; }

// Takes the escapes in order and hands them on, a high surrogate held back
// until the next escape says whether it is one half of a pair, and every
// output position moved back by what the pairs before it saved.
struct EscapeList {
  quillo_escape* escapes;
  size_t capacity;
  bool joinSurrogates;
  size_t count = 0;
  size_t saved = 0;  // output bytes that joined pairs take less than their halves
  bool holding = false;
  quillo_escape held{};

  void Store(quillo_escape escape) {
    escape.out_begin -= saved;
    escape.out_end -= saved;
    if (count < capacity) escapes[count] = escape;
    ++count;
  }

  void Add(const quillo_escape& escape) {
    if (holding && escape.text_begin == held.text_end && IsLowSurrogate(escape.code_point)) {
      // Two three-byte halves become one four-byte code point.
      quillo_escape pair = held;
      pair.text_end = escape.text_end;
      pair.out_end = held.out_begin + 4;
      pair.code_point = 0x10000 + (held.code_point - 0xD800) * 0x400 + (escape.code_point - 0xDC00);
      Store(pair);
      saved += 2;
      holding = false;
      return;
    }
    Finish();
    if (joinSurrogates && IsHighSurrogate(escape.code_point)) {
      held = escape;
      holding = true;
    } else {
      Store(escape);
    }
  }

  void Finish() {
    if (holding) Store(held);
    holding = false;
  }
};

// Walks `text` as the portable scan does, prefix by prefix, and adds each
// accepted escape with its extent; output positions count raw bytes.
void WalkEscapes(std::string_view text, Charset charset, EscapeList& list) {
  CloserCache cache = MakeCloserCache(text);
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  // A prefix counts only when at least two characters follow it.
  const size_t prefixEnd = text.size() >= 4 ? text.size() - 3 : 0;
  size_t out = 0;
  size_t at = 0;
  while (at < text.size()) {
    int32_t codePoint;
    size_t next;
    if (at < prefixEnd && MayStartPrefix(t[at]) && ReadEscape(cache, at, &codePoint, &next)) {
      // A four-character escape cut short by the end of the text ends there,
      // though its reader counts all four characters.
      next = std::min(next, text.size());
      char utf8[6];
      const size_t length = Utf8Bytes(codePoint, utf8);
      list.Add({at, next, out, out + length, static_cast<uint32_t>(codePoint)});
      out += length;
      at = next;
      continue;
    }
    // Read as UTF-8, a well-formed sequence takes as many bytes as it has.
    const size_t kept = charset == Charset::kUtf8 && t[at] >= 0x80 ? WellFormedLength(t, at, text.size()) : 0;
    if (kept > 0) {
      out += kept;
      at += kept;
      continue;
    }
    out += t[at] < 0x80 ? 1 : 2;
    ++at;
  }
  list.Finish();
}

// Moves the text positions of escapes found in JoinLines(raw) to those of the
// same bytes in `raw`. Every CR of the joined text begins the CR LF of a line
// end, which stands for a CR LF, a lone CR, a lone LF or nothing (the end) in
// `raw`; no escape holds a line end, and the escapes come in order, so both
// texts are walked once side by side.
void PlaceInFileBytes(std::string_view raw, std::string_view joined, quillo_escape* escapes, size_t count) {
  size_t j = 0;  // in joined
  size_t r = 0;  // the same byte in raw
  auto moveTo = [&](size_t target) {
    while (j < target) {
      if (joined[j] != '\r') {
        ++j;
        ++r;
        continue;
      }
      j += 2;
      if (r < raw.size() && raw[r] == '\r') ++r;
      if (r < raw.size() && raw[r] == '\n') ++r;
    }
    return r;
  };
  for (size_t i = 0; i < count; ++i) {
    const size_t begin = moveTo(escapes[i].text_begin);
    const size_t length = escapes[i].text_end - escapes[i].text_begin;
    escapes[i].text_begin = begin;
    escapes[i].text_end = begin + length;
  }
}

}  // namespace

size_t MapEscapes(std::string_view text, bool fileLines, bool joinSurrogates, quillo_escape* escapes,
                  size_t capacity, Charset charset) {
  EscapeList list{escapes, capacity, joinSurrogates};
  if (!fileLines) {
    WalkEscapes(text, charset, list);
    return list.count;
  }
  // The loaded text, joined in a buffer of its own (allocated without
  // throwing, so that running out of memory is an answer on every build).
  const std::string_view kept = text.substr(0, LengthBeforeNul(text));
  const size_t joinedLength = JoinedLength(kept);
  const std::unique_ptr<char[]> buffer(new (std::nothrow) char[joinedLength + 1]);
  if (!buffer) return kMapWithoutMemory;
  std::memcpy(buffer.get(), kept.data(), kept.size());
  JoinLinesInPlace(buffer.get(), kept.size(), joinedLength);
  const std::string_view joined(buffer.get(), joinedLength);
  WalkEscapes(joined, charset, list);
  PlaceInFileBytes(text, joined, escapes, list.count < capacity ? list.count : capacity);
  return list.count;
}
