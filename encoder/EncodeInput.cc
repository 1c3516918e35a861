/*
 * Turns the run's flags into encoder options and sends InputText through quillo_encode_to to
 * standard output, ending the output statement afterwards.
 */
#include "encoder/EncodeInput.h"

#include "encoder/LineJoin.h"
#include "SrcLib/uLib/Failure.h"
#include "encoder/Output.h"
#include "encoder/quillo.h"
#include "state/Flags.h"

unsigned EncoderOptions() {
  // Indexed by OutputEscapeForm, so entry 0 adds no escape option and the others must keep this
  // order.
  static constexpr unsigned kEscapeOptions[] = {0u, QUILLO_ESCAPE_JSON, QUILLO_ESCAPE_BRACED, QUILLO_ESCAPE_HTML,
                                                QUILLO_ESCAPE_DECIMAL, QUILLO_ESCAPE_UNICODE};
  return (HexOutput ? QUILLO_HEX : 0u) | (JoinSurrogates ? QUILLO_JOIN_SURROGATES : 0u) |
         (TextIsUtf8 ? QUILLO_UTF8 : 0u) | kEscapeOptions[OutputEscapeForm];
}

void EncodeInput() {
  if (InputText.empty()) return;
  unsigned options = EncoderOptions();
  quillo_reads reads{};
  if (InputTextRawLines) {
    options |= QUILLO_FILE_LINES;
    // Read hints go to the encoder only for a file's own bytes; otherwise reads stays zeroed.
    if (InputTextReads) reads = {InputTextReads->copy, InputTextReads->willReadInPlace};
  }
  // Any nonzero result is reported as out of memory, and the run fails.
  if (quillo_encode_to(InputText.data(), InputText.size(), options, &StdoutOutput(), &reads) != 0) {
    FailUnforeseen(kFailureMemory, "Out of memory");
  }
  EndOutputStatement();
}
