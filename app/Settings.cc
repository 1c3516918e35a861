#include "app/Settings.h"

#include <optional>

#include "app/Driver.h"
#include "state/Flags.h"

namespace {

// A value a setting takes, and what it sets the flag to.
struct SettingValue {
  std::string_view spelling;
  bool on;
};

// A setting and the values it takes; a message names the first two.
struct Setting {
  std::string_view name;
  bool* flag;
  SettingValue values[4];
};
const Setting kSettings[] = {
    {"surrogates", &JoinSurrogates, {{"join", true}, {"each", false}}},
    {"input", &StreamInput, {{"stream", true}, {"lines", false}}},
    {"charset", &TextIsUtf8, {{"latin1", false}, {"utf8", true}, {"iso-8859-1", false}, {"utf-8", true}}},
};

}  // namespace

std::string FoldedAToZ(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return folded;
}

namespace {

// The setting that `argument` names, if any; and in `value` what it sets the
// flag to, if the setting takes the argument's value.
const Setting* FindSetting(std::string_view argument, std::optional<bool>* value) {
  const size_t equals = argument.find('=');
  const std::string name = FoldedAToZ(argument.substr(0, equals));
  for (const Setting& setting : kSettings) {
    if (name != setting.name) continue;
    const std::string folded = FoldedAToZ(argument.substr(equals + 1));
    for (const SettingValue& taken : setting.values) {
      if (!taken.spelling.empty() && folded == taken.spelling) *value = taken.on;
    }
    return &setting;
  }
  return nullptr;
}

}  // namespace

std::optional<bool> SettingValue(std::string_view argument, const bool* flag) {
  std::optional<bool> value;
  const Setting* setting = FindSetting(argument, &value);
  return setting != nullptr && setting->flag == flag ? value : std::nullopt;
}

void ApplySetting(std::string_view argument) {
  std::optional<bool> value;
  if (const Setting* setting = FindSetting(argument, &value)) {
    if (value) {
      *setting->flag = *value;
      return;
    }
    Fail("Setting value unknown? (" + std::string(argument) + "; " + std::string(setting->name) + " takes " +
         std::string(setting->values[0].spelling) + " or " + std::string(setting->values[1].spelling) + ")");
  }
}
