// The C interface over the piece encoder: a caller's buffer or output becomes
// an OutputSink, and a stream's state is a PieceEncoder on the heap.
#include "encoder/quillo.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "encoder/LineJoin.h"
#include "encoder/EscapeMap.h"
#include "encoder/OutputSink.h"
#include "encoder/PieceEncoder.h"

static_assert(QUILLO_MIN_BUFFER >= kMaxPieceSize, "a step of the scan must fit in the smallest buffer");
static_assert(QUILLO_MAX_FILE_SIZE == 8388608, "the program's file limit");

namespace {

bool Hex(unsigned options) { return (options & QUILLO_HEX) != 0; }
bool JoinPairs(unsigned options) { return (options & QUILLO_JOIN_SURROGATES) != 0; }
bool FileLines(unsigned options) { return (options & QUILLO_FILE_LINES) != 0; }
Charset CharsetOf(unsigned options) { return (options & QUILLO_UTF8) != 0 ? Charset::kUtf8 : Charset::kLatin1; }

// The form of QUILLO_ESCAPE_*, in order from 0x10 (kNone for 0).
constexpr unsigned kEscapeBits = 0x70u;
EscapeForm FormOf(unsigned options) { return static_cast<EscapeForm>((options & kEscapeBits) >> 4); }
static_assert(QUILLO_ESCAPE_JSON >> 4 == static_cast<unsigned>(EscapeForm::kJson) &&
              QUILLO_ESCAPE_BRACED >> 4 == static_cast<unsigned>(EscapeForm::kBraced) &&
              QUILLO_ESCAPE_HTML >> 4 == static_cast<unsigned>(EscapeForm::kHtml) &&
              QUILLO_ESCAPE_DECIMAL >> 4 == static_cast<unsigned>(EscapeForm::kDecimal) &&
              QUILLO_ESCAPE_UNICODE >> 4 == static_cast<unsigned>(EscapeForm::kUnicode));

// A sink over a quillo_output: each drain hands the buffer to its writer.
void DrainToOutput(OutputSink& sink) {
  auto& out = *static_cast<quillo_output*>(sink.context);
  if (sink.pos > sink.begin) out.write(out.context, sink.begin, static_cast<size_t>(sink.pos - sink.begin));
  sink.pos = sink.begin;
}

OutputSink SinkOver(quillo_output& out) {
  return {out.buffer, out.buffer + out.used, out.buffer + out.capacity, DrainToOutput, &out};
}

// Encodes a whole text into `sink` and drains it at the end; false, with
// nothing written, when memory for the encoder's buffers runs out.
bool EncodeWhole(std::string_view text, unsigned options, OutputSink& sink, const MappedReads* reads) {
  if (FileLines(options)) {
    if (!EncodeFileText(text, Hex(options), true, JoinPairs(options), sink, kLineWindow, reads, CharsetOf(options),
                        FormOf(options))) {
      return false;
    }
  } else {
    PieceEncoder encoder;
    if (!StartPieces(encoder, sink, Hex(options), true, JoinPairs(options), CharsetOf(options), FormOf(options))) {
      return false;
    }
    EncodeLastPiece(encoder, text);
  }
  sink.drain(sink);
  return true;
}

// What every call checks before it takes anything: the options it knows, a
// text that can be read (NULL only when empty), an output it can write
// through.
constexpr unsigned kKnownOptions = QUILLO_HEX | QUILLO_JOIN_SURROGATES | QUILLO_FILE_LINES | QUILLO_UTF8 | kEscapeBits;
bool KnownOptions(unsigned options) {
  return (options & ~kKnownOptions) == 0 && (options & kEscapeBits) <= QUILLO_ESCAPE_UNICODE;
}
bool Readable(const char* text, size_t size) { return text != nullptr || size == 0; }
bool Usable(const quillo_output* out) {
  return out != nullptr && out->write != nullptr && out->buffer != nullptr && out->capacity >= QUILLO_MIN_BUFFER &&
         out->used <= out->capacity;
}

// The least room a drained sink of quillo_encode's has: at least a window's
// output, as the rule of sinks (OutputSink.h) asks of a sink that begins with
// that much.
constexpr size_t kDrainedRoom = 1024;
static_assert(kDrainedRoom >= kWindowStepSize);

// quillo_encode's sink: the caller's buffer while at least kDrainedRoom of it
// is left, then a buffer of its own whose bytes are copied over as far as
// they fit. Either way it counts every byte.
struct CountingCopy {
  char* out;
  size_t capacity;
  size_t length = 0;    // of the output so far
  bool direct = false;  // the sink writes into `out` itself
  char spare[kDrainedRoom] = {};
};

void DrainCounting(OutputSink& sink) {
  auto& copy = *static_cast<CountingCopy*>(sink.context);
  const size_t count = static_cast<size_t>(sink.pos - sink.begin);
  if (!copy.direct && count > 0 && copy.length < copy.capacity) {
    std::memcpy(copy.out + copy.length, sink.begin, std::min(count, copy.capacity - copy.length));
  }
  copy.length += count;
  copy.direct = copy.out != nullptr && copy.length < copy.capacity && copy.capacity - copy.length >= kDrainedRoom;
  if (copy.direct) {
    sink.begin = copy.out + copy.length;
    sink.end = copy.out + copy.capacity;
  } else {
    sink.begin = copy.spare;
    sink.end = copy.spare + sizeof copy.spare;
  }
  sink.pos = sink.begin;
}

}  // namespace

struct quillo_stream {
  quillo_output* out;
  OutputSink sink;
  PieceEncoder encoder;
};

extern "C" {

// Nothing below throws: the encoder's few buffers are all taken with
// std::nothrow, so that running out of memory returns the error value on
// every build, the WebAssembly one (which cannot catch) included.

size_t quillo_encode(const char* text, size_t size, unsigned options, char* out, size_t capacity) {
  if (!KnownOptions(options) || !Readable(text, size) || (out == nullptr && capacity > 0)) {
    return static_cast<size_t>(-1);
  }
  CountingCopy copy{out, capacity};
  OutputSink sink{nullptr, nullptr, nullptr, DrainCounting, &copy};
  DrainCounting(sink);  // chooses where the first bytes go
  if (!EncodeWhole({text, size}, options, sink, nullptr)) return static_cast<size_t>(-1);
  return copy.length;
}

int quillo_encode_to(const char* text, size_t size, unsigned options, quillo_output* out, const quillo_reads* reads) {
  if (!KnownOptions(options) || !Readable(text, size) || !Usable(out)) return -1;
  const MappedReads mapped{reads ? reads->copy : nullptr, reads ? reads->will_read_in_place : nullptr};
  OutputSink sink = SinkOver(*out);
  // Only the encoder's buffers are taken, before it writes anything.
  if (!EncodeWhole({text, size}, options, sink, reads && reads->copy ? &mapped : nullptr)) return -1;
  out->used = 0;
  return 0;
}

quillo_stream* quillo_stream_start(unsigned options, quillo_output* out) {
  if (!KnownOptions(options) || FileLines(options) || !Usable(out)) return nullptr;
  auto* stream = new (std::nothrow) quillo_stream;
  if (stream == nullptr) return nullptr;
  stream->out = out;
  stream->sink = SinkOver(*out);
  if (!StartPieces(stream->encoder, stream->sink, Hex(options), true, JoinPairs(options), CharsetOf(options),
                   FormOf(options))) {
    delete stream;
    return nullptr;
  }
  return stream;
}

void quillo_stream_piece(quillo_stream* stream, const char* piece, size_t size) {
  if (stream == nullptr || !Readable(piece, size)) return;
  EncodeNextPiece(stream->encoder, {piece, size});
  stream->out->used = static_cast<size_t>(stream->sink.pos - stream->sink.begin);
}

void quillo_stream_flush(quillo_stream* stream) {
  if (stream == nullptr) return;
  PassOnDecided(stream->encoder);
  stream->sink.drain(stream->sink);
  stream->out->used = 0;
}

void quillo_stream_end(quillo_stream* stream) {
  if (stream == nullptr) return;
  EncodeLastPiece(stream->encoder);
  stream->sink.drain(stream->sink);
  stream->out->used = 0;
  delete stream;
}

void quillo_stream_free(quillo_stream* stream) { delete stream; }

size_t quillo_escapes(const char* text, size_t size, unsigned options, quillo_escape* escapes, size_t capacity) {
  if (!KnownOptions(options) || !Readable(text, size) || (escapes == nullptr && capacity > 0)) {
    return static_cast<size_t>(-1);
  }
  return MapEscapes({text, size}, FileLines(options), JoinPairs(options), escapes, capacity, CharsetOf(options),
                    FormOf(options));
}

}  // extern "C"
