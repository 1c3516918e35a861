// Where the encoder puts its bytes: a buffer that `drain` empties when it runs
// short. The encoder itself never calls the platform, so its tests can collect
// the output in memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

// The most bytes the encoder writes between two looks at the room left: up to
// 15 ordinary bytes and one escape, all as hex (six characters for a byte from
// 0x80, eighteen for a six-byte code point), plus slack for word-sized stores.
// A sink's buffer must hold at least this much.
inline constexpr size_t kMaxPieceSize = 15 * 6 + 18 + 8;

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
