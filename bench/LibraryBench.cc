// The C library as a program links it: the same benchmarks built once against
// libquillo.a and once against libquillo.so.1, to hold the calls through the
// shared library's entry points against the static ones. Each corpus file of
// QUILLO_BENCH_CORPORA (corpora.py's) is encoded raw and hex, whole through
// quillo_encode_to (BM_LibraryWhole) and as a stream in 256 KiB pieces
// (BM_LibraryStream), into a 64 KiB output whose write() only counts.
// Throughput is in bytes of input per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/CorpusFiles.h"
#include "encoder/quillo.h"

namespace {

constexpr size_t kOutputSize = 64 * 1024;
constexpr size_t kPieceSize = 256 * 1024;

struct Counted {
  std::vector<char> buffer = std::vector<char>(kOutputSize);
  size_t written = 0;
  quillo_output Output() {
    return {buffer.data(), buffer.size(), 0,
            [](void* context, const char*, size_t count) {
              *static_cast<size_t*>(context) += count;
              benchmark::ClobberMemory();  // the bytes count as read
            },
            &written};
  }
};

void Whole(benchmark::State& state, const std::string& text, unsigned options) {
  Counted counted;
  quillo_output out = counted.Output();
  for (auto _ : state) {
    if (quillo_encode_to(text.data(), text.size(), options, &out, nullptr) != 0) state.SkipWithError("refused");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void Stream(benchmark::State& state, const std::string& text, unsigned options) {
  Counted counted;
  quillo_output out = counted.Output();
  for (auto _ : state) {
    quillo_stream* stream = quillo_stream_start(options, &out);
    if (stream == nullptr) {
      state.SkipWithError("refused");
      break;
    }
    for (size_t at = 0; at < text.size(); at += kPieceSize) {
      quillo_stream_piece(stream, text.data() + at, std::min(kPieceSize, text.size() - at));
    }
    quillo_stream_end(stream);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const CorpusFile& file : ReadCorpusFiles()) {
    const std::shared_ptr<const std::string> text = file.text;
    for (const unsigned options : {0u, QUILLO_HEX}) {
      const std::string suffix = file.name + (options ? "_hex" : "_raw");
      benchmark::RegisterBenchmark(("BM_LibraryWhole/" + suffix).c_str(), [text, options](benchmark::State& state) {
        Whole(state, *text, options);
      })->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("BM_LibraryStream/" + suffix).c_str(), [text, options](benchmark::State& state) {
        Stream(state, *text, options);
      })->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
