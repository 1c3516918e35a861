// The work on a file's bytes before they are encoded, on 8 MiB of text: the
// NUL cut, and the walk that joins the lines with CR LF a window at a time
// (LinePieces), as the encoder walks it. Throughput is in bytes of input.
#include <benchmark/benchmark.h>

#include "encoder/LineJoin.h"
#include "bench/BenchCorpora.h"

namespace {

void BM_LengthBeforeNul(benchmark::State& state, BenchCorpus corpus) {
  const std::string& text = BenchCorpusText(corpus);
  for (auto _ : state) benchmark::DoNotOptimize(LengthBeforeNul(text));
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

#define QUILLO_JOIN_BENCH(name, corpus)                                                                      \
  BENCHMARK_CAPTURE(BM_LengthBeforeNul, name, corpus)->Unit(benchmark::kMillisecond);                      \
  BENCHMARK_CAPTURE(BM_LinePieces, name, corpus)->Unit(benchmark::kMillisecond)

QUILLO_JOIN_BENCH(ShortLinesLf, BenchCorpus::kShortLinesLf);
QUILLO_JOIN_BENCH(ShortLinesCrLf, BenchCorpus::kShortLinesCrLf);
QUILLO_JOIN_BENCH(ProseLinesLf, BenchCorpus::kProseLinesLf);
BENCHMARK_CAPTURE(BM_LinePieces, ProseLinesCrLf, BenchCorpus::kPlainAscii)->Unit(benchmark::kMillisecond);

}  // namespace
