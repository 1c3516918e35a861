// Where the encoder puts its bytes: a buffer that `drain` empties when it runs
// short. The encoder itself never calls the platform, so its tests can collect
// the output in memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

// The most bytes the scan writes between two looks at the room left: a block
// of sixteen ordinary bytes (two for each byte from 0x80) or an escape's code
// point (at most six), plus slack for the vector stores that the last bytes
// take. A sink's buffer must hold at least this much. (The scan writes raw
// bytes only: hex pairs are rendered after it, by a stage that looks at the
// room itself.)
inline constexpr size_t kMaxPieceSize = 16 * 2 + 12;

// The most a window of escapes writes (the vector paths): each of its 64
// bytes from 0x80 as two, with room for the widest stores.
inline constexpr size_t kWindowStepSize = 64 * 2 + 128;

// The rule that every sink keeps, and that the scan counts on:
// - a drain hands [begin, pos) on and leaves at least kMaxPieceSize bytes of
//   room (end - pos): the scan looks at the room before each step and drains
//   when less than a step may write is left;
// - a sink whose buffer (end - begin) holds kWindowStepSize when the scan
//   begins leaves at least that much room after every drain, wherever the
//   drain moves its buffer: the vector paths look at end - begin once, before
//   a run of windows, and then drain only when less than a window's output
//   is left.
// The sinks that the encoder is given: a quillo_output (a buffer of at least
// QUILLO_MIN_BUFFER, emptied by each drain), quillo_encode's own (which
// counts on it: it moves between the caller's buffer and a spare one), the
// pair joiner's (which keeps at most a pair's first half at each drain), and
// the program's and the tests' (fixed buffers, emptied by each drain).

struct OutputSink {
  char* begin = nullptr;
  char* pos = nullptr;  // next free byte
  char* end = nullptr;
  // Hands [begin, pos) on and resets pos to begin.
  void (*drain)(OutputSink& sink) = nullptr;
  void* context = nullptr;  // for the drain's own use
};

// Copies `count` bytes into the sink, draining it whenever it is full.
inline void CopyIntoSink(OutputSink& sink, const char* bytes, size_t count) {
  while (count > 0) {
    if (sink.pos == sink.end) sink.drain(sink);
    const size_t chunk = std::min(count, static_cast<size_t>(sink.end - sink.pos));
    std::memcpy(sink.pos, bytes, chunk);
    sink.pos += chunk;
    bytes += chunk;
    count -= chunk;
  }
}
