#include "app/Settings.h"

#include "app/Driver.h"
#include "state/Flags.h"

std::string FoldedAToZ(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return folded;
}

void ApplySetting(std::string_view argument) {
  const size_t equals = argument.find('=');
  if (FoldedAToZ(argument.substr(0, equals)) != "surrogates") return;
  const std::string value = FoldedAToZ(argument.substr(equals + 1));
  if (value == "join") {
    JoinSurrogates = true;
  } else if (value == "each") {
    JoinSurrogates = false;
  } else {
    Fail("Setting value unknown? (" + std::string(argument) + "; surrogates takes join or each)");
  }
}
