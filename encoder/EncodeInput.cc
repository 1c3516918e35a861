#include "encoder/EncodeInput.h"

#include "encoder/Output.h"
#include "encoder/Scanner.h"
#include "state/Flags.h"

void EncodeInput() {
  if (InputText.empty()) return;
  EncodeText(InputText, HexOutput, Utf8Output, StdoutSink());
  EndOutputStatement();
}
