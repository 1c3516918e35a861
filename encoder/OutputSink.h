// Where the encoder puts its bytes: a buffer that `drain` empties when it runs
// short. The encoder itself never calls the platform, so its tests can collect
// the output in memory.
#pragma once

#include <cstddef>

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
