#include "encoder/EscapeMap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "encoder/EscapeForms.h"
#include "encoder/LineJoin.h"
#include "encoder/Scanner.h"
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

// The accepted escapes of `text`, told by the portable scan as it encodes
// the text raw into a scratch buffer whose drains count the output bytes.
struct MapEvents : EscapeEvents {
  EscapeList* list = nullptr;
  OutputSink* sink = nullptr;
  size_t drained = 0;  // output bytes before sink->begin
};

void AddEscape(EscapeEvents& events, size_t end, uint32_t codePoint) {
  auto& map = static_cast<MapEvents&>(events);
  const size_t out = map.drained + static_cast<size_t>(map.sink->pos - map.sink->begin);
  char utf8[6];
  const size_t length = Utf8Bytes(static_cast<int32_t>(codePoint), utf8);
  map.list->Add({map.begin, end, out, out + length, codePoint});
}

void MapText(std::string_view text, Charset charset, EscapeList& list) {
  char scratch[4096];
  MapEvents events;
  events.accepted = &AddEscape;
  events.list = &list;
  OutputSink sink{scratch, scratch, scratch + sizeof scratch,
                  [](OutputSink& s) {
                    static_cast<MapEvents*>(s.context)->drained += static_cast<size_t>(s.pos - s.begin);
                    s.pos = s.begin;
                  },
                  &events};
  events.sink = &sink;
  EscapeReader escape;
  ScanPortable({text.data(), text.size(), charset}, 0, escape, true, sink, &events);
  FinishScan(escape, sink, &events, text.size());
  list.Finish();
}

// In the other direction, the characters that the escaped text writes as
// escapes, read from the scan's output in that direction as it drains: each
// character from U+0080 and each marked first byte of an accepted escape is
// one, every ASCII byte stands for itself. Each comes from one byte of the
// text, or with UTF-8 text from the same well-formed sequence.
struct EscapedCharacters {
  std::string_view text;
  Charset charset;
  EscapeForm form;
  EscapeList* list;
  size_t in = 0;   // in the text
  size_t out = 0;  // in the escaped text
};

void MapScannedBytes(OutputSink& sink) {
  auto& walk = *static_cast<EscapedCharacters*>(sink.context);
  const auto* bytes = reinterpret_cast<const unsigned char*>(sink.begin);
  const size_t count = static_cast<size_t>(sink.pos - sink.begin);
  size_t i = 0;
  while (i < count) {
    if (bytes[i] < 0x80) {
      ++i;
      ++walk.in;
      ++walk.out;
      continue;
    }
    const size_t length = ScannedLength(bytes[i]);
    if (count - i < length) break;  // a mark without its byte yet: read with the next bytes
    const bool sameSequence = bytes[i] != kEscapeMark && walk.charset == Charset::kUtf8 &&
                              walk.text.substr(walk.in, length) ==
                                  std::string_view(reinterpret_cast<const char*>(bytes + i), length);
    const size_t inLength = sameSequence ? length : 1;
    char escaped[4 * kEscapedPerByte];
    size_t taken;
    const size_t outLength =
        static_cast<size_t>(EscapeCharacters(walk.form, nullptr, bytes + i, length, true, &taken, escaped) - escaped);
    walk.list->Add({walk.in, walk.in + inLength, walk.out, walk.out + outLength, ScannedCodePoint(bytes + i, length)});
    walk.in += inLength;
    walk.out += outLength;
    i += length;
  }
  std::memmove(sink.begin, bytes + i, count - i);
  sink.pos = sink.begin + (count - i);
}

void MapEscapedText(std::string_view text, Charset charset, EscapeForm form, EscapeList& list) {
  char scratch[4096];
  EscapedCharacters walk{text, charset, form, &list};
  OutputSink sink{scratch, scratch, scratch + sizeof scratch, &MapScannedBytes, &walk};
  EscapeReader escape;
  escape.asText = true;
  ScanPortable({text.data(), text.size(), charset, true}, 0, escape, true, sink);
  FinishScan(escape, sink);
  sink.drain(sink);
}

void MapText(std::string_view text, Charset charset, EscapeForm form, EscapeList& list) {
  if (form == EscapeForm::kNone) return MapText(text, charset, list);
  MapEscapedText(text, charset, form, list);
}

// Moves the text positions of escapes found in the loaded text of `raw` to those of the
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
                  size_t capacity, Charset charset, EscapeForm form) {
  // In the other direction no pairs are joined: each character is one.
  EscapeList list{escapes, capacity, joinSurrogates && form == EscapeForm::kNone};
  if (!fileLines) {
    MapText(text, charset, form, list);
    return list.count;
  }
  // The loaded text, joined in a buffer of its own (allocated without
  // throwing, so that running out of memory is an answer on every build).
  const std::string_view kept = text.substr(0, LengthBeforeNul(text));
  const std::unique_ptr<char[]> buffer(new (std::nothrow) char[2 * kept.size() + 2 + 16]);
  if (!buffer) return kMapWithoutMemory;
  const char* joinedEnd = JoinLinesForward(kept.data(), kept.size(), buffer.get());
  const std::string_view joined(buffer.get(), static_cast<size_t>(joinedEnd - buffer.get()));
  MapText(joined, charset, form, list);
  PlaceInFileBytes(text, joined, escapes, list.count < capacity ? list.count : capacity);
  return list.count;
}
