// Where the encoder puts its bytes: a buffer that `drain` empties when it runs
// short. The encoder itself never calls the platform, so its tests can collect
// the output in memory.
#pragma once

#include <cstddef>

// The most bytes one piece can take: six UTF-8 bytes rendered as hex pairs,
// plus slack for the word-sized stores of the fast loops.
inline constexpr size_t kMaxPieceSize = 6 * 3 + 8;

struct OutputSink {
  char* begin = nullptr;
  char* pos = nullptr;  // next free byte
  char* end = nullptr;
  // Hands [begin, pos) on and resets pos to begin. The buffer must hold at
  // least 2 * kMaxPieceSize bytes.
  void (*drain)(OutputSink& sink) = nullptr;
  void* context = nullptr;  // for the drain's own use
};
