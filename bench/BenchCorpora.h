// Deterministic texts for the benchmarks: the same bytes on every run and
// every machine, so that figures from different runs can be compared.
#pragma once

#include <cstddef>
#include <string>

enum class BenchCorpus {
  kPlainAscii,       // prose in lines of 40-100 bytes, CR LF line ends
  kLatin1Heavy,      // the same with about 30 % of the bytes 0x80-0xFF
  kEscapeDenseU,     // \uXXXX back to back, a blank now and then, CR LF lines
  kEscapeDenseRefs,  // &#x...; and &#...; back to back, CR LF lines
  kMixed,            // every escape form, rejected ones too, prose and Latin-1
  kUnclosedOpeners,  // one line of \u{ \x[ U+{ &# &#x &#1 with no closer at all
  kFarClosers,       // the openers above with one of each closer at the very end
  kShortLinesLf,     // lines of 1-30 bytes ended by a lone LF
  kShortLinesCrLf,   // the same lines ended by CR LF
  kProseLinesLf,     // lines of 40-100 bytes ended by a lone LF
};

// Exactly `size` bytes of `corpus` (the last line or escape may be cut short).
std::string MakeBenchCorpus(BenchCorpus corpus, size_t size);

// The 8 MiB text of `corpus`, made once and kept for the run.
const std::string& BenchCorpusText(BenchCorpus corpus);

inline constexpr size_t kBenchCorpusSize = 8 * 1024 * 1024;
