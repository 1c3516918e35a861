// The C interface over the piece encoder: a caller's buffer or output becomes
// an OutputSink, and a stream's state is a PieceEncoder on the heap.
#include "encoder/quillo.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "SrcLib/FastStrings/LineJoin.h"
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

// A sink over a quillo_output: each drain hands the buffer to its writer.
void DrainToOutput(OutputSink& sink) {
  auto& out = *static_cast<quillo_output*>(sink.context);
  if (sink.pos > sink.begin) out.write(out.context, sink.begin, static_cast<size_t>(sink.pos - sink.begin));
  sink.pos = sink.begin;
}

OutputSink SinkOver(quillo_output& out) {
  return {out.buffer, out.buffer + out.used, out.buffer + out.capacity, DrainToOutput, &out};
}

// Encodes a whole text into `sink` and drains it at the end.
void EncodeWhole(std::string_view text, unsigned options, OutputSink& sink, const MappedReads* reads) {
  if (FileLines(options)) {
    EncodeFileText(text, Hex(options), true, JoinPairs(options), sink, kLineWindow, reads, CharsetOf(options));
  } else {
    PieceEncoder encoder;
    StartPieces(encoder, sink, Hex(options), true, JoinPairs(options), CharsetOf(options));
    EncodeLastPiece(encoder, text);
  }
  sink.drain(sink);
}

// The least room a drained sink of quillo_encode's has: the widest steps of
// the vector paths (a window of escapes, 512 bytes of output) check the
// sink's size once and then count on each drain giving back that much.
constexpr size_t kDrainedRoom = 1024;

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

size_t quillo_encode(const char* text, size_t size, unsigned options, char* out, size_t capacity) {
  CountingCopy copy{out, capacity};
  OutputSink sink{nullptr, nullptr, nullptr, DrainCounting, &copy};
  DrainCounting(sink);  // chooses where the first bytes go
  try {
    EncodeWhole({text, size}, options, sink, nullptr);
  } catch (const std::bad_alloc&) {
    return static_cast<size_t>(-1);
  }
  return copy.length;
}

int quillo_encode_to(const char* text, size_t size, unsigned options, quillo_output* out, const quillo_reads* reads) {
  if (out->capacity < QUILLO_MIN_BUFFER) return -1;
  const MappedReads mapped{reads ? reads->copy : nullptr, reads ? reads->will_read_in_place : nullptr};
  OutputSink sink = SinkOver(*out);
  try {
    EncodeWhole({text, size}, options, sink, reads && reads->copy ? &mapped : nullptr);
  } catch (const std::bad_alloc&) {
    // Only the encoder's buffers are taken, before it writes anything.
    return -1;
  }
  out->used = 0;
  return 0;
}

quillo_stream* quillo_stream_start(unsigned options, quillo_output* out) {
  if (FileLines(options) || out->capacity < QUILLO_MIN_BUFFER) return nullptr;
  auto* stream = new (std::nothrow) quillo_stream;
  if (stream == nullptr) return nullptr;
  stream->out = out;
  stream->sink = SinkOver(*out);
  try {
    StartPieces(stream->encoder, stream->sink, Hex(options), true, JoinPairs(options), CharsetOf(options));
  } catch (const std::bad_alloc&) {
    delete stream;
    return nullptr;
  }
  return stream;
}

void quillo_stream_piece(quillo_stream* stream, const char* piece, size_t size) {
  EncodeNextPiece(stream->encoder, {piece, size});
  stream->out->used = static_cast<size_t>(stream->sink.pos - stream->sink.begin);
}

void quillo_stream_flush(quillo_stream* stream) {
  PassOnDecided(stream->encoder);
  stream->sink.drain(stream->sink);
  stream->out->used = 0;
}

void quillo_stream_end(quillo_stream* stream) {
  EncodeLastPiece(stream->encoder);
  stream->sink.drain(stream->sink);
  stream->out->used = 0;
  delete stream;
}

void quillo_stream_free(quillo_stream* stream) { delete stream; }

size_t quillo_escapes(const char* text, size_t size, unsigned options, quillo_escape* escapes, size_t capacity) {
  return MapEscapes({text, size}, FileLines(options), JoinPairs(options), escapes, capacity, CharsetOf(options));
}

}  // extern "C"
