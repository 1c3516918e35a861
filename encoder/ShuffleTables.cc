#include "encoder/ShuffleTables.h"

#include "encoder/VectorScan.h"

// Only the x86 paths read the tables: other builds carry none of them.
#if QUILLO_SCAN_X86
namespace shuffle_tables {
namespace {

constexpr ChunkSplats MakeChunkSplats() {
  ChunkSplats table{};
  for (int b = 0; b < 256; ++b) {
    for (int i = 0; i < 64; ++i) table.lanes[b][i] = static_cast<unsigned char>(b);
  }
  return table;
}

}  // namespace

alignas(64) constexpr ChunkSplats chunk_splats = MakeChunkSplats();

}  // namespace shuffle_tables
#endif
