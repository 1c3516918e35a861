// The tables of the x86 paths that work by byte shuffles (VectorScanAvx2.cc,
// VectorScanAvx512.cc): one copy in the program, whichever path reads it.
#pragma once

namespace shuffle_tables {

// For each pattern of high bits in eight bytes, the shuffle that makes their
// UTF-8 from a vector holding the eight one-byte forms or lead bytes (lanes
// 0-7) and the eight continuation bytes (lanes 8-15), and its length.
struct Latin1Shuffles {
  unsigned char pattern[256][16];
  unsigned char length[256];
};
constexpr Latin1Shuffles MakeLatin1Shuffles() {
  Latin1Shuffles table{};
  for (int mask = 0; mask < 256; ++mask) {
    int n = 0;
    for (int i = 0; i < 8; ++i) {
      table.pattern[mask][n++] = static_cast<unsigned char>(i);
      if (mask >> i & 1) table.pattern[mask][n++] = static_cast<unsigned char>(8 + i);
    }
    table.length[mask] = static_cast<unsigned char>(n);
    while (n < 16) table.pattern[mask][n++] = 0x80;
  }
  return table;
}
alignas(16) inline constexpr Latin1Shuffles kLatin1 = MakeLatin1Shuffles();

// The 48 bytes "XX " of sixteen bytes come from 32 hex digits in three
// stores of sixteen: output byte k is digit 2 * (k / 3) + k % 3, or a blank
// when k % 3 == 2. Each store takes its digits from one sixteen-byte window
// of the 32, starting at digit 0, 8 and 16.
struct HexShuffles {
  unsigned char pattern[3][16];
  unsigned char blanks[3][16];
};
constexpr HexShuffles MakeHexShuffles() {
  HexShuffles table{};
  constexpr int kWindow[3] = {0, 8, 16};
  for (int chunk = 0; chunk < 3; ++chunk) {
    for (int i = 0; i < 16; ++i) {
      const int k = 16 * chunk + i;
      const bool blank = k % 3 == 2;
      table.pattern[chunk][i] = blank ? 0x80 : static_cast<unsigned char>(2 * (k / 3) + k % 3 - kWindow[chunk]);
      table.blanks[chunk][i] = blank ? ' ' : 0;
    }
  }
  return table;
}
alignas(16) inline constexpr HexShuffles kHex = MakeHexShuffles();

// Every byte value in all 64 lanes: the constants of the vector code, read
// from memory. Defined in ShuffleTables.cc, so that the compiler does not
// know the values: it then takes them as loads (which it can hoist out of a
// loop, the table being const) or instructions' memory operands, instead of
// building each again from an immediate (two or three instructions, on the
// one port that the comparisons need too) in every round of a loop. Only the
// lines of the values in use are ever read.
struct ChunkSplats {
  unsigned char lanes[256][64];
};
extern const ChunkSplats chunk_splats;

}  // namespace shuffle_tables
