// The vector paths of the scan, one per instruction set, each the block scan
// (VectorScan.inc) from the start of the text for as long as a window of
// escapes can be read; they return where they stopped, and the portable path
// does the rest. Every vector path writes exactly what the portable path
// would. Each path's file also compiles the rounds that portable code calls
// (VectorRounds) over its chunks, so that they run on every target the scan
// does.
#pragma once

#include <cstddef>

#include "encoder/Escapes.h"
#include "encoder/OutputSink.h"
#include "encoder/Scanner.h"

// x86 with SSE2, the baseline of x86-64 builds: the SSE2 path, and the AVX2
// and AVX-512 paths for processors that report them.
#if defined(__SSE2__) && defined(__GNUC__)
#define QUILLO_SCAN_X86 1
#endif

// 64-bit ARM, where NEON is always there; the lane masks assume little-endian
// lane order.
#if defined(__aarch64__) && defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define QUILLO_SCAN_NEON 1
#endif

// WebAssembly built with its 128-bit SIMD (-msimd128), which every engine
// that runs the page has.
#if defined(__wasm_simd128__)
#define QUILLO_SCAN_WASM 1
#endif

// The rounds of 64 positions by a vector path that portable code calls: the
// line join's (LineEnds.inc; LineJoin.cc says what each does) and the end of
// a run of ASCII (AsciiRuns.inc).
struct VectorRounds {
  bool (*findLoneLineEndOrNul)(const char* text, size_t size, size_t& at);
  bool (*findLineEndOrNul)(const char* text, size_t size, size_t& at);
  void (*join)(const char* text, size_t size, size_t& at, size_t& from, char*& out);
  size_t (*asciiRunLength)(const unsigned char* bytes, size_t size);
};

// The rounds of `path`; null for the portable path, which goes byte by byte.
const VectorRounds* VectorRoundsOf(ScanPath path);

#if QUILLO_SCAN_X86
extern const VectorRounds kVectorRoundsSse2, kVectorRoundsAvx2, kVectorRoundsAvx512;

// On x86-64, the join of kVectorRoundsAvx512 for processors that have
// AVX-512 VBMI2's byte expansion too: 32 bytes a round, with no branch on
// where lines end. From `at` (at least 1, `from` == `at`) while one byte past
// a round can be read; stores 64 bytes a round.
void JoinLinesByExpansion(const char* text, size_t size, size_t& at, size_t& from, char*& out);

size_t EncodeVectorSse2(const ScanText& src, OutputSink& sink);

// WriteHexBytes sixteen bytes at a time, for SSE2.
char* WriteHexBytesSse2(const unsigned char* bytes, size_t count, char* out);

// Byte shuffles for the bytes 0x80-0xFF; runs only on a processor that
// reports AVX2.
size_t EncodeVectorAvx2(const ScanText& src, OutputSink& sink);

// WriteHexBytes by byte shuffles; runs only on a processor that reports AVX2.
char* WriteHexBytesAvx2(const unsigned char* bytes, size_t count, char* out);

// The AVX2 path's writers with 64-byte chunks and mask registers; runs only
// on a processor that reports AVX-512BW and VL.
size_t EncodeVectorAvx512(const ScanText& src, OutputSink& sink);
#endif

#if QUILLO_SCAN_NEON
extern const VectorRounds kVectorRoundsNeon;
size_t EncodeVectorNeon(const ScanText& src, OutputSink& sink);

// WriteHexBytes by table look-ups of sixteen digits at a time.
char* WriteHexBytesNeon(const unsigned char* bytes, size_t count, char* out);
#endif

#if QUILLO_SCAN_WASM
extern const VectorRounds kVectorRoundsWasm;
size_t EncodeVectorWasm(const ScanText& src, OutputSink& sink);
#endif
