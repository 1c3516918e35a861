// The encoder alone: the scan (EncodeTextBy, through the output stages for hex) of an 8 MiB text into a reused 64 KiB buffer
// whose drain only counts and forgets the bytes, so no I/O is measured.
// Throughput is in bytes of input per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchCorpora.h"
#include "bench/CorpusFiles.h"
#include "encoder/PieceEncoder.h"
#include "encoder/Scanner.h"
#include "encoder/VectorScan.h"
#include "encoder/quillo.h"
#include "tests/WholeText.h"

namespace {

constexpr size_t kSinkSize = 64 * 1024;

void DrainAndCount(OutputSink& sink) {
  *static_cast<size_t*>(sink.context) += static_cast<size_t>(sink.pos - sink.begin);
  benchmark::ClobberMemory();  // the bytes count as read
  sink.pos = sink.begin;
}

// Times `encode` (the text, hex output or not, the sink) over `text`.
template <typename Encode>
void TimeEncoding(benchmark::State& state, const std::string& text, bool hexOutput, Encode encode) {
  std::vector<char> buffer(kSinkSize);
  size_t written = 0;
  OutputSink sink{buffer.data(), buffer.data(), buffer.data() + buffer.size(), DrainAndCount, &written};
  for (auto _ : state) {
    encode(text, hexOutput, sink);
    DrainAndCount(sink);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  // Output bytes per input byte: shows what the corpus asks of the writer.
  state.counters["out/in"] = static_cast<double>(written) / static_cast<double>(state.iterations() * text.size());
}

// The encoder as the program calls it, escapes accepted.
void EncodeAccepting(std::string_view text, bool hexOutput, OutputSink& sink) {
  EncodeTextStaged(BestScanPath(), text, hexOutput, false, true, sink);
}

void BM_Encode(benchmark::State& state, BenchCorpus corpus, bool hexOutput) {
  TimeEncoding(state, BenchCorpusText(corpus), hexOutput, EncodeAccepting);
}

// The SSE2 path, which processors without AVX2 take: the baseline of the
// x86 builds.
void BM_EncodeSse2(benchmark::State& state, BenchCorpus corpus, bool hexOutput) {
  if (!ScanPathAvailable(ScanPath::kSse2)) {
    state.SkipWithError("this build or processor has no SSE2 path");
    return;
  }
  TimeEncoding(state, BenchCorpusText(corpus), hexOutput, [](std::string_view text, bool hex, OutputSink& sink) {
    EncodeTextStaged(ScanPath::kSse2, text, hex, false, true, sink);
  });
}

// Share of the bytes 0x80-0xFF, to show that the corpus is what its name says.
void BM_EncodeLatin1(benchmark::State& state, bool hexOutput) {
  BM_Encode(state, BenchCorpus::kLatin1Heavy, hexOutput);
  size_t high = 0;
  for (unsigned char c : BenchCorpusText(BenchCorpus::kLatin1Heavy)) high += c >> 7;
  state.counters["high%"] = 100.0 * static_cast<double>(high) / static_cast<double>(kBenchCorpusSize);
}

// A mapped file's bytes as the program encodes them: the walk over its lines
// and the encoding of each piece. Text with CR LF line ends is encoded where
// it lies; text with lone LFs shows what its line ends cost on top.
void BM_EncodeFile(benchmark::State& state, BenchCorpus corpus, bool hexOutput) {
  TimeEncoding(state, BenchCorpusText(corpus), hexOutput,
               [](std::string_view text, bool hex, OutputSink& sink) { EncodeFileText(text, hex, true, false, sink); });
}

// `bench` on `corpus`, raw (name_raw) and as hex pairs (name_hex).
#define QUILLO_RAW_AND_HEX(bench, name, corpus)                                       \
  BENCHMARK_CAPTURE(bench, name##_raw, corpus, false)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(bench, name##_hex, corpus, true)->Unit(benchmark::kMillisecond)
#define QUILLO_ENCODE_BENCH(name, corpus) QUILLO_RAW_AND_HEX(BM_Encode, name, corpus)
#define QUILLO_SSE2_BENCH(name, corpus) QUILLO_RAW_AND_HEX(BM_EncodeSse2, name, corpus)

QUILLO_ENCODE_BENCH(PlainAscii, BenchCorpus::kPlainAscii);
BENCHMARK_CAPTURE(BM_EncodeLatin1, Latin1Heavy_raw, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeLatin1, Latin1Heavy_hex, true)->Unit(benchmark::kMillisecond);
QUILLO_ENCODE_BENCH(EscapeDenseU, BenchCorpus::kEscapeDenseU);
QUILLO_ENCODE_BENCH(EscapeDenseRefs, BenchCorpus::kEscapeDenseRefs);
QUILLO_ENCODE_BENCH(Mixed, BenchCorpus::kMixed);
QUILLO_ENCODE_BENCH(UnclosedOpeners, BenchCorpus::kUnclosedOpeners);
QUILLO_SSE2_BENCH(EscapeDenseU, BenchCorpus::kEscapeDenseU);
QUILLO_SSE2_BENCH(EscapeDenseRefs, BenchCorpus::kEscapeDenseRefs);
QUILLO_SSE2_BENCH(Mixed, BenchCorpus::kMixed);
QUILLO_ENCODE_BENCH(FarClosers, BenchCorpus::kFarClosers);

BENCHMARK_CAPTURE(BM_EncodeFile, ProseLinesCrLf_raw, BenchCorpus::kPlainAscii, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeFile, ProseLinesLf_raw, BenchCorpus::kProseLinesLf, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeFile, ShortLinesCrLf_raw, BenchCorpus::kShortLinesCrLf, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeFile, ShortLinesLf_raw, BenchCorpus::kShortLinesLf, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeFile, ProseLinesCrLf_hex, BenchCorpus::kPlainAscii, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeFile, ProseLinesLf_hex, BenchCorpus::kProseLinesLf, true)->Unit(benchmark::kMillisecond);

// The tiers that the corpus files are timed on: the best path (no name), and
// on x86 each tier below it that this processor has. A build without the
// AVX-512 path (whose best tier is AVX2) names only SSE2.
struct CorpusTier {
  std::string name;
  ScanPath path;
};
std::vector<CorpusTier> CorpusTiers() {
  std::vector<CorpusTier> tiers = {{"", BestScanPath()}};
#if QUILLO_SCAN_X86
  if (BestScanPath() == ScanPath::kAvx512) tiers.push_back({"Avx2", ScanPath::kAvx2});
  tiers.push_back({"Sse2", ScanPath::kSse2});
#endif
  return tiers;
}

// The corpora that corpora.py writes (the message corpora and the LF twins
// among them), read from the folder that QUILLO_BENCH_CORPORA names: each
// file timed raw and hex as BM_EncodeCorpus<tier>/<name>_raw and _hex, and
// with the text read as UTF-8 (charset=utf8) as BM_EncodeCorpusUtf8<tier>.
// A build from before charset=utf8 (no QUILLO_UTF8) registers only the rest,
// so that this file times an older build by the same rules.
[[maybe_unused]] const bool kCorpusFilesRegistered = [] {
  for (const CorpusFile& file : ReadCorpusFiles()) {
    const std::shared_ptr<const std::string> text = file.text;
    for (const bool hex : {false, true}) {
      const std::string suffix = file.name + (hex ? "_hex" : "_raw");
      for (const CorpusTier& tier : CorpusTiers()) {
        const ScanPath path = tier.path;
        benchmark::RegisterBenchmark(("BM_EncodeCorpus" + tier.name + "/" + suffix).c_str(),
                                     [text, hex, path](benchmark::State& state) {
                                       TimeEncoding(state, *text, hex, [path](std::string_view t, bool h,
                                                                              OutputSink& sink) {
                                         EncodeTextStaged(path, t, h, false, true, sink);
                                       });
                                     })
            ->Unit(benchmark::kMillisecond);
#ifdef QUILLO_UTF8
        benchmark::RegisterBenchmark(("BM_EncodeCorpusUtf8" + tier.name + "/" + suffix).c_str(),
                                     [text, hex, path](benchmark::State& state) {
                                       TimeEncoding(state, *text, hex, [path](std::string_view t, bool h,
                                                                              OutputSink& sink) {
                                         EncodeTextStaged(path, t, h, false, true, sink, Charset::kUtf8);
                                       });
                                     })
            ->Unit(benchmark::kMillisecond);
#endif
      }
      // The portable path alone, which is all the WebAssembly build has.
      benchmark::RegisterBenchmark(("BM_EncodeCorpusPortable/" + suffix).c_str(),
                                   [text, hex](benchmark::State& state) {
                                     TimeEncoding(state, *text, hex, [](std::string_view t, bool h, OutputSink& sink) {
                                       EncodeTextStaged(ScanPath::kPortable, t, h, false, true, sink);
                                     });
                                   })
          ->Unit(benchmark::kMillisecond);
      // quillo_encode into one buffer that holds the whole output, as the
      // page calls it.
      benchmark::RegisterBenchmark(("BM_QuilloEncodeCorpus/" + suffix).c_str(), [text, hex](benchmark::State& state) {
        const unsigned options = hex ? QUILLO_HEX : 0u;
        std::vector<char> out(quillo_encode(text->data(), text->size(), options, nullptr, 0));
        for (auto _ : state) {
          benchmark::DoNotOptimize(quillo_encode(text->data(), text->size(), options, out.data(), out.size()));
          benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
      })->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
