#include "encoder/OutputStages.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "encoder/SurrogatePairs.h"
#include "encoder/VectorScan.h"

namespace {

// The scan writes into a buffer of the stages; each time it fills, the
// bytes go on.
constexpr size_t kStagedSize = 16 * 1024;
static_assert(kStagedSize >= kWindowStepSize + kJoinKeptMax, "the rule of sinks: a window's output after a drain");

// The joined bytes are written a little behind where they are read from. A
// load whose address matches a recent store's in its low twelve bits waits
// for that store, so the two buffers are placed such that the distance
// between reading and writing, which grows by two bytes with each pair
// joined, starts at 256 bytes modulo 4096: it then stays clear of such false
// waits for all but the densest runs of pairs.
constexpr size_t kPageBytes = 4096;
constexpr size_t kJoinedSize = kStagedSize + kJoinSlack;
constexpr size_t kGap = (kPageBytes + 256 - kJoinedSize % kPageBytes) % kPageBytes;

}  // namespace

struct alignas(64) OutputStages {
  char joined[kJoinedSize];  // the joined bytes
  char gap[kGap];
  char staged[kStagedSize];  // where the scan writes
  OutputSink own;
  OutputSink* onward;
  bool joinSurrogates;
  EscapeForm form;     // kNone for decoded text
  const VectorRounds* rounds;  // the path's, for the runs of ASCII among them
  HexWriter writeHex;  // null for raw output
};

namespace {

// Hex pairs of `count` bytes, as many at a time as the sink has room for
// (a hex writer stores one byte past the last pair).
void RenderOnward(OutputSink& sink, HexWriter writeHex, const char* bytes, size_t count) {
  const auto* from = reinterpret_cast<const unsigned char*>(bytes);
  while (count > 0) {
    const size_t room = static_cast<size_t>(sink.end - sink.pos);
    if (room < 4) {
      sink.drain(sink);
      continue;
    }
    const size_t chunk = std::min(count, (room - 1) / 3);
    sink.pos = writeHex(from, chunk, sink.pos);
    from += chunk;
    count -= chunk;
  }
}

// The bytes rendered as hex pairs or copied.
void SendOnward(OutputStages& stages, const char* bytes, size_t count) {
  if (stages.writeHex) {
    RenderOnward(*stages.onward, stages.writeHex, bytes, count);
  } else {
    CopyIntoSink(*stages.onward, bytes, count);
  }
}

// The characters escaped into the buffer of joined bytes (the two stages
// never run together), as much at a time as it holds, and sent on; returns
// where the bytes not taken begin.
const char* EscapeOnward(OutputStages& stages, bool final) {
  const auto* from = reinterpret_cast<const unsigned char*>(stages.own.begin);
  const auto* end = reinterpret_cast<const unsigned char*>(stages.own.pos);
  while (from < end) {
    const size_t count = std::min(static_cast<size_t>(end - from), kJoinedSize / kEscapedPerByte);
    const bool last = from + count == end;
    size_t taken = 0;
    const char* escapedEnd = EscapeCharacters(stages.form, stages.rounds, from, count, final && last, &taken,
                                              stages.joined);
    SendOnward(stages, stages.joined, static_cast<size_t>(escapedEnd - stages.joined));
    from += taken;
    if (last) break;  // else a character cut at the edge begins the next round
  }
  return reinterpret_cast<const char*>(from);
}

void PassOn(OutputStages& stages, bool final) {
  OutputSink& own = stages.own;
  const char* bytes = own.begin;
  size_t count = static_cast<size_t>(own.pos - own.begin);
  const char* rest = own.pos;
  if (stages.form != EscapeForm::kNone) {
    count = 0;
    rest = EscapeOnward(stages, final);
  } else if (stages.joinSurrogates) {
    // Joined into a buffer of its own, which stays in the cache, then passed
    // on: faster than joining straight into the onward sink's larger buffer.
    count = static_cast<size_t>(JoinSurrogatePairs(own.begin, own.pos, final, &rest, stages.joined) - stages.joined);
    bytes = stages.joined;
  }
  SendOnward(stages, bytes, count);
  // What may begin a pair or a character goes back to the start, to be joined with the
  // bytes that follow it.
  const size_t kept = static_cast<size_t>(own.pos - rest);
  std::memmove(own.begin, rest, kept);
  own.pos = own.begin + kept;
}

}  // namespace

void OutputStagesDelete::operator()(OutputStages* stages) const { delete stages; }

OutputStagesPtr StartOutputStages(OutputSink& onward, ScanPath path, bool joinSurrogates, bool hexOutput,
                                  EscapeForm form) {
  OutputStagesPtr stages(new (std::nothrow) OutputStages);
  if (!stages) return stages;
  stages->own = {stages->staged, stages->staged, stages->staged + kStagedSize,
                 [](OutputSink& own) { PassOn(*static_cast<OutputStages*>(own.context), false); }, stages.get()};
  stages->onward = &onward;
  stages->joinSurrogates = joinSurrogates && form == EscapeForm::kNone;
  stages->form = form;
  stages->rounds = VectorRoundsOf(path);
  stages->writeHex = hexOutput ? HexWriterFor(path) : nullptr;
  return stages;
}

OutputSink& StagesSink(OutputStages& stages) { return stages.own; }

void PassOnStaged(OutputStages& stages, bool final) { PassOn(stages, final); }
