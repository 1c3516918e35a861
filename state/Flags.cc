#include "state/Flags.h"

bool BannerShown;
bool HelpShown;
bool Quiet;
bool HexOutput;
bool Utf8Output;
bool Verbose;
bool JoinSurrogates;
std::string_view InputText;
bool InputTextRawLines;

void SetDefaultFlags() {
  BannerShown = false;
  HelpShown = false;
  Quiet = false;
  Utf8Output = true;
  HexOutput = false;
  Verbose = false;
  JoinSurrogates = false;
  InputText = {};
  InputTextRawLines = false;
}
