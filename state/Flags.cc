/*
 * Holds the storage for each run-state flag the header declares, and the one routine that puts all
 * of them back to their start values.
 */
#include "state/Flags.h"

bool BannerShown;
bool HelpShown;
bool Quiet;
bool HexOutput;
bool Utf8Output;
bool Verbose;
bool JoinSurrogates;
bool TextIsUtf8;
unsigned OutputEscapeForm;
bool StreamInput;
bool InputIsStream;
std::string_view InputText;
bool InputTextRawLines;
const MappedReads* InputTextReads;

void SetDefaultFlags() {
  BannerShown = false;
  HelpShown = false;
  Quiet = false;
  // Utf8Output is the only flag that starts on; every other flag starts off, zero, empty or null.
  Utf8Output = true;
  HexOutput = false;
  Verbose = false;
  JoinSurrogates = false;
  TextIsUtf8 = false;
  OutputEscapeForm = 0;
  StreamInput = false;
  InputIsStream = false;
  InputText = {};
  InputTextRawLines = false;
  InputTextReads = nullptr;
}
