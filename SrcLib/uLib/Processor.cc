#include "SrcLib/uLib/Processor.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <cpuid.h>
#define QUILLO_ASK_CPUID 1
#endif

namespace {

struct Features {
  bool ssse3 = false;
  bool avx2 = false;
  bool avx512 = false;
  bool avx512Vbmi2 = false;
};

#if QUILLO_ASK_CPUID
// The register state the operating system saves on a task switch (XCR0).
unsigned SavedRegisterState() {
  unsigned low = 0, high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return low;
}
#endif

// Two CPUID questions at most: under a hypervisor each one traps, and the
// compiler's own feature probe asks many more. Every processor these builds
// run on (i686 and later) answers leaf 1, and every one with AVX answers
// leaf 7.
Features AskProcessor() {
  Features features;
#if QUILLO_ASK_CPUID
  unsigned a = 0, b = 0, c = 0, d = 0;
  __cpuid(1, a, b, c, d);
  features.ssse3 = (c & bit_SSSE3) != 0;
  const bool popcnt = (c & bit_POPCNT) != 0;
  // XMM and YMM state (bits 1 and 2) must both be saved for AVX registers.
  const bool avxSaved = (c & bit_OSXSAVE) && (c & bit_AVX) && (SavedRegisterState() & 6) == 6;
  if (popcnt && avxSaved) {
    __cpuid_count(7, 0, a, b, c, d);
    // BMI1 and BMI2 came with AVX2 on every processor that has it; the
    // AVX2 paths count trailing zeros of bit masks, which BMI1 does in one
    // instruction where it would otherwise take a branch on zero.
    features.avx2 = (b & bit_AVX2) && (b & bit_BMI) && (b & bit_BMI2);
    // The opmask registers and both halves of the 512-bit state (bits 5-7).
    const bool avx512Saved = (SavedRegisterState() & 0xE0) == 0xE0;
    features.avx512 = features.avx2 && avx512Saved && (b & bit_AVX512F) && (b & bit_AVX512BW) && (b & bit_AVX512VL);
    features.avx512Vbmi2 = features.avx512 && (c & bit_AVX512VBMI2);
  }
#endif
  return features;
}

const Features& Processor() {
  static const Features features = AskProcessor();
  return features;
}

}  // namespace

bool ProcessorHasSsse3() { return Processor().ssse3; }

bool ProcessorHasAvx2() { return Processor().avx2; }

bool ProcessorHasAvx512() { return Processor().avx512; }

bool ProcessorHasAvx512Vbmi2() { return Processor().avx512Vbmi2; }
