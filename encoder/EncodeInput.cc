#include "encoder/EncodeInput.h"

#include "encoder/Output.h"
#include "encoder/Scanner.h"
#include "encoder/SurrogatePairs.h"
#include "state/Flags.h"

void EncodeInput() {
  if (InputText.empty()) return;
  if (JoinSurrogates) {
    EncodeTextJoiningSurrogates(InputText, HexOutput, Utf8Output, StdoutSink());
  } else {
    EncodeText(InputText, HexOutput, Utf8Output, StdoutSink());
  }
  EndOutputStatement();
}
