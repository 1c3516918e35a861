#include "app/Settings.h"

#include <optional>

#include "app/Driver.h"
#include "state/Flags.h"

namespace {

// A value a setting takes, and what it sets the setting's flag or choice to.
struct SettingValue {
  std::string_view spelling;
  unsigned value;
};

// A setting and the values it takes: a flag (value 0 or 1) or a choice of
// several; a message names the first `named` values.
struct Setting {
  std::string_view name;
  bool* flag;
  unsigned* choice;
  SettingValue values[6];
  size_t named;
};
const Setting kSettings[] = {
    {"surrogates", &JoinSurrogates, nullptr, {{"join", 1}, {"each", 0}}, 2},
    {"input", &StreamInput, nullptr, {{"stream", 1}, {"lines", 0}}, 2},
    {"charset", &TextIsUtf8, nullptr, {{"latin1", 0}, {"utf8", 1}, {"iso-8859-1", 0}, {"utf-8", 1}}, 2},
    {"escape",
     nullptr,
     &OutputEscapeForm,
     {{"json", 1}, {"braced", 2}, {"html", 3}, {"decimal", 4}, {"unicode", 5}, {"none", 0}},
     6},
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
// flag or choice to, if the setting takes the argument's value.
const Setting* FindSetting(std::string_view argument, std::optional<unsigned>* value) {
  const size_t equals = argument.find('=');
  const std::string name = FoldedAToZ(argument.substr(0, equals));
  for (const Setting& setting : kSettings) {
    if (name != setting.name) continue;
    const std::string folded = FoldedAToZ(argument.substr(equals + 1));
    for (const SettingValue& taken : setting.values) {
      if (!taken.spelling.empty() && folded == taken.spelling) *value = taken.value;
    }
    return &setting;
  }
  return nullptr;
}

}  // namespace

std::optional<bool> SettingValue(std::string_view argument, const bool* flag) {
  std::optional<unsigned> value;
  const Setting* setting = FindSetting(argument, &value);
  if (setting == nullptr || setting->flag != flag || !value) return std::nullopt;
  return *value != 0;
}

void ApplySetting(std::string_view argument) {
  std::optional<unsigned> value;
  if (const Setting* setting = FindSetting(argument, &value)) {
    if (value) {
      if (setting->flag) *setting->flag = *value != 0;
      if (setting->choice) *setting->choice = *value;
      return;
    }
    // "json, braced, html, decimal, unicode or none"; "join or each".
    std::string taken;
    for (size_t i = 0; i < setting->named; ++i) {
      if (i > 0) taken += i + 1 == setting->named ? " or " : ", ";
      taken += setting->values[i].spelling;
    }
    Fail("Setting value unknown? (" + std::string(argument) + "; " + std::string(setting->name) + " takes " + taken +
         ")");
  }
}
