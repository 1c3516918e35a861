#include "encoder/EncodeInput.h"

#include "app/Flags.h"
#include "encoder/Output.h"
#include "encoder/Scanner.h"

void EncodeInput() {
  if (InputText.empty()) return;
  EncodeText(InputText, HexOutput, Utf8Output, StdoutSink());
  EndOutputStatement();
}
