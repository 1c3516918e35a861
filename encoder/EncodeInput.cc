#include "encoder/EncodeInput.h"

#include "SrcLib/FastStrings/LineJoin.h"
#include "encoder/Output.h"
#include "encoder/Scanner.h"
#include "encoder/SurrogatePairs.h"
#include "state/Flags.h"

namespace {

// Encodes one piece of the text; with `lineEndAfter`, also the CR LF that
// follows it.
void EncodePiece(std::string_view text, bool lineEndAfter, bool hexOutput, bool acceptEscapes, bool joinSurrogates,
                 OutputSink& sink) {
  const EncodeFunction encode = lineEndAfter ? &EncodeLine : &EncodeText;
  if (joinSurrogates) {
    EncodeTextJoiningSurrogates(text, hexOutput, acceptEscapes, sink, encode);
  } else {
    encode(text, hexOutput, acceptEscapes, sink);
  }
  if (lineEndAfter) {
    if (hexOutput) {
      CopyIntoSink(sink, "0D 0A ", 6);
    } else {
      CopyIntoSink(sink, "\r\n", 2);
    }
  }
}

}  // namespace

void EncodeFileText(std::string_view fileBytes, bool hexOutput, bool acceptEscapes, bool joinSurrogates,
                    OutputSink& sink, size_t window, const MappedReads* reads) {
  LinePieces pieces(fileBytes, window, reads);
  LinePiece piece;
  while (pieces.Next(&piece)) {
    EncodePiece(piece.text, piece.lineEndAfter, hexOutput, acceptEscapes, joinSurrogates, sink);
  }
}

void EncodeInput() {
  if (InputText.empty()) return;
  OutputSink& sink = StdoutSink();
  if (InputTextRawLines) {
    EncodeFileText(InputText, HexOutput, Utf8Output, JoinSurrogates, sink, kLineWindow, InputTextReads);
  } else {
    EncodePiece(InputText, false, HexOutput, Utf8Output, JoinSurrogates, sink);
  }
  EndOutputStatement();
}
