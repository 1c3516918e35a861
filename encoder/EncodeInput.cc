#include "encoder/EncodeInput.h"

#include "SrcLib/FastStrings/LineJoin.h"
#include "SrcLib/uLib/Failure.h"
#include "encoder/Output.h"
#include "encoder/PieceEncoder.h"
#include "encoder/quillo.h"
#include "state/Flags.h"

void EncodeFileText(std::string_view fileBytes, bool hexOutput, bool acceptEscapes, bool joinSurrogates,
                    OutputSink& sink, size_t window, const MappedReads* reads) {
  PieceEncoder encoder;
  StartPieces(encoder, sink, hexOutput, acceptEscapes, joinSurrogates);
  LinePieces pieces(fileBytes, window, reads);
  LinePiece piece;
  while (pieces.Next(&piece)) {
    EncodeNextPiece(encoder, piece.text);
    if (piece.lineEndAfter) EncodeNextPiece(encoder, "\r\n");
  }
  EncodeLastPiece(encoder);
}

unsigned EncoderOptions() {
  return (HexOutput ? QUILLO_HEX : 0u) | (JoinSurrogates ? QUILLO_JOIN_SURROGATES : 0u);
}

void EncodeInput() {
  if (InputText.empty()) return;
  unsigned options = EncoderOptions();
  quillo_reads reads{};
  if (InputTextRawLines) {
    options |= QUILLO_FILE_LINES;
    if (InputTextReads) reads = {InputTextReads->copy, InputTextReads->willReadInPlace};
  }
  if (quillo_encode_to(InputText.data(), InputText.size(), options, &StdoutOutput(), &reads) != 0) {
    FailUnforeseen(kFailureMemory, "Out of memory");
  }
  EndOutputStatement();
}
