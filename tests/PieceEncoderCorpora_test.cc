// Every file of the fuzz targets' seed corpora, taken as a text, encoded in
// pieces of one, two, three and more bytes, against the reference scan of
// the same bytes as one text. The corpora hold the cases the fuzzers found
// worth keeping: escapes at the edges of the scan's blocks, long bodies,
// rejected forms of every kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoder/PieceEncoder.h"
#include "tests/CorpusFiles.h"
#include "tests/TestBytes.h"
#include "tests/oracle/Oracle.h"

namespace {

std::string Encoded(std::string_view text, size_t pieceSize, bool hex, bool join) {
  std::string bytes;
  char buffer[kMaxPieceSize];
  OutputSink sink{buffer, buffer, buffer + sizeof buffer,
                  [](OutputSink& s) {
                    static_cast<std::string*>(s.context)->append(s.begin, s.pos);
                    s.pos = s.begin;
                  },
                  &bytes};
  PieceEncoder encoder;
  StartPieces(encoder, sink, hex, true, join);
  for (size_t at = 0; at < text.size(); at += pieceSize) EncodeNextPiece(encoder, text.substr(at, pieceSize));
  EncodeLastPiece(encoder);
  sink.drain(sink);
  return bytes;
}

TEST(PieceEncoderCorpora, EveryCorpusFileInPieces) {
  const std::vector<CorpusFile> files = ReadCorpusFiles(QUILLO_FUZZ_CORPORA);
  for (const auto& [path, text] : files) {
    for (bool hex : {false, true}) {
      for (bool join : {false, true}) {
        const std::string expected = oracle::EncodeInput(text, hex, true, join);
        for (size_t pieceSize : {1, 2, 3, 16, 4096}) {
          ASSERT_TRUE(Encoded(text, pieceSize, hex, join) == expected)
              << path << " in pieces of " << pieceSize << ", hex " << hex << ", join " << join;
        }
      }
    }
  }
  EXPECT_GT(files.size(), 100u) << "the corpora were not found at " << QUILLO_FUZZ_CORPORA;
}

}  // namespace
