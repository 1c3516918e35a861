// The loader's work on a text it has read: the NUL cut and the re-joining of
// lines with CR LF, in place, on 8 MiB of text. Each iteration starts again
// from the text as read (the copy back is not timed). And the same for a
// mapped file, a window at a time (LinePieces), as the encoder walks it.
// Throughput is in bytes of input.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "SrcLib/FastStrings/LineJoin.h"
#include "bench/BenchCorpora.h"

namespace {

// The text measured piece by piece, as the loader measures what each read
// brings (up to 128 KiB).
TextMeasure MeasureInPieces(std::string_view text) {
  constexpr size_t kPiece = 128 * 1024;
  TextMeasure measure;
  for (size_t at = 0; at < text.size(); at += kPiece) measure.Add(text.substr(at, kPiece));
  return measure;
}

void BM_LoaderJoin(benchmark::State& state, BenchCorpus corpus) {
  const std::string& text = BenchCorpusText(corpus);
  const size_t joined = JoinedLength(text);
  std::vector<char> buffer(joined);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(buffer.data(), text.data(), text.size());
    state.ResumeTiming();
    const TextMeasure measure = MeasureInPieces(std::string_view(buffer.data(), text.size()));
    JoinLinesInPlace(buffer.data(), measure.Length(), measure.JoinedLength());
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["growth%"] = 100.0 * static_cast<double>(joined - text.size()) / static_cast<double>(text.size());
}

// The steps one by one, to see which one holds the time.
void BM_LengthBeforeNul(benchmark::State& state, BenchCorpus corpus) {
  const std::string& text = BenchCorpusText(corpus);
  for (auto _ : state) benchmark::DoNotOptimize(LengthBeforeNul(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_JoinedLength(benchmark::State& state, BenchCorpus corpus) {
  const std::string& text = BenchCorpusText(corpus);
  for (auto _ : state) benchmark::DoNotOptimize(JoinedLength(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The NUL search and the count in one pass, the loader's way.
void BM_TextMeasure(benchmark::State& state, BenchCorpus corpus) {
  const std::string& text = BenchCorpusText(corpus);
  for (auto _ : state) benchmark::DoNotOptimize(MeasureInPieces(text).JoinedLength());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_JoinLinesInPlace(benchmark::State& state, BenchCorpus corpus) {
  const std::string& text = BenchCorpusText(corpus);
  const size_t joined = JoinedLength(text);
  std::vector<char> buffer(joined);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(buffer.data(), text.data(), text.size());
    state.ResumeTiming();
    JoinLinesInPlace(buffer.data(), text.size(), joined);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// A mapped file's walk: the pieces of its loaded text, each stretch whose
// lines are not all CR LF joined in the walk's buffer.
void BM_LinePieces(benchmark::State& state, BenchCorpus corpus) {
  const std::string& text = BenchCorpusText(corpus);
  for (auto _ : state) {
    LinePieces pieces(text);
    LinePiece piece;
    size_t length = 0;
    while (pieces.Next(&piece)) length += piece.text.size() + (piece.lineEndAfter ? 2 : 0);
    benchmark::DoNotOptimize(length);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The benchmarks that copy the text back between iterations run a fixed
// number of them: where the timed work is next to nothing (text that already
// has CR LF line ends needs no re-joining), the library would otherwise raise
// the count until the untimed copies take many minutes.
constexpr benchmark::IterationCount kCopyingIterations = 200;

#define QUILLO_JOIN_BENCH(name, corpus)                                                                      \
  BENCHMARK_CAPTURE(BM_LoaderJoin, name, corpus)->Unit(benchmark::kMillisecond)->Iterations(kCopyingIterations); \
  BENCHMARK_CAPTURE(BM_LengthBeforeNul, name, corpus)->Unit(benchmark::kMillisecond);                      \
  BENCHMARK_CAPTURE(BM_JoinedLength, name, corpus)->Unit(benchmark::kMillisecond);                         \
  BENCHMARK_CAPTURE(BM_TextMeasure, name, corpus)->Unit(benchmark::kMillisecond);                          \
  BENCHMARK_CAPTURE(BM_JoinLinesInPlace, name, corpus)->Unit(benchmark::kMillisecond)->Iterations(kCopyingIterations); \
  BENCHMARK_CAPTURE(BM_LinePieces, name, corpus)->Unit(benchmark::kMillisecond)

QUILLO_JOIN_BENCH(ShortLinesLf, BenchCorpus::kShortLinesLf);
QUILLO_JOIN_BENCH(ShortLinesCrLf, BenchCorpus::kShortLinesCrLf);
QUILLO_JOIN_BENCH(ProseLinesLf, BenchCorpus::kProseLinesLf);
BENCHMARK_CAPTURE(BM_LinePieces, ProseLinesCrLf, BenchCorpus::kPlainAscii)->Unit(benchmark::kMillisecond);

}  // namespace
