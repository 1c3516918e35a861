#include "app/Driver.h"

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "SrcLib/FastStrings/FastStrings.h"
#include "SrcLib/uLib/Failure.h"
#include "SrcLib/uLib/uLib.h"
#include "app/CommandLine.h"
#include "app/InputFile.h"
#include "app/InputStream.h"
#include "app/Settings.h"
#include "encoder/EncodeInput.h"
#include "encoder/Output.h"
#include "platform/Platform.h"
#include "state/Flags.h"

namespace {

constexpr std::string_view kBanner =
    "quillo v1.0\r\n"
    "Encode unicode code points from command line\r\n"
    "Syntax: quillo [options] \"string\"  (more help -?)\r\n";

constexpr std::string_view kHelp =
    "\r\n"
    "Where options include:\r\n"
    " -8|--utf8: encode to UTF-8 (default)\r\n"
    " -16|--utf16: (not yet implemented)\r\n"
    " -32|--utf32: (not yet implemented)\r\n"
    "\r\n"
    "Example: quillo \"TEST\\u263A-\\u{41}\\x{42}U+{43}&#x44;&#69;\"\r\n"
    "Example: quillo @filname.ext\r\n"
    "\r\n"
    "Write codepoints as 4 hex \"\\u25A0\" or \"\\x263A\" or \"U+0041\"\r\n"
    "For non 4 hex codepoints use \"\\u{41}\" \"\\x{5D0}\" \"U+{12345}\"\r\n"
    "You can use html format: hex=\"&#x5408;\" decimal=\"&#21512;\"\r\n"
    "Input characters 0x80 .. 0xFF is converted from ISO-8859-1 to Unicode\r\n"
    "(Remember chcp 1252 in batch files)\r\n"
    "\r\n"
    "Latest version from: https://example.org/quillo\r\n"
    "Feedback: quillo@example.org (subject:QUILLO)\r\n";

// The options in the order an argument is tested against them; each form list
// holds every form between two "|". No flag: the help option.
struct Option {
  std::string_view forms;
  bool* flag;
};
const Option kOptions[] = {
    {"|?|/?|-?|--help|", nullptr},
    {"|/h|-h|--hex|", &HexOutput},
    {"|/q|-q|--quiet|", &Quiet},
    {"|/verbose|-verbose|--verbose|", &Verbose},
    {"|/8|-8|--utf8|--utf-8|", &Utf8Output},
};

// The option whose form list holds "|argument|" with A-Z in small letters.
const Option* FindOption(std::string_view argument) {
  std::string probe = "|";
  probe.append(FoldedAToZ(argument)).append("|");
  for (const Option& option : kOptions) {
    if (option.forms.find(probe) != std::string_view::npos) return &option;
  }
  return nullptr;
}

// What the arguments and the last loaded file hold; InputText views one of them.
std::vector<std::string> Arguments;
LoadedText LoadedInput;

}  // namespace

void ShowBanner() {
  if (BannerShown || Quiet) return;
  WriteOut(kBanner);
  BannerShown = true;
}

void ShowHelp() {
  ShowBanner();
  if (HelpShown || Quiet) return;
  WriteOut(kHelp);
  HelpShown = true;
}

void Fail(std::string_view reason) {
  ShowBanner();
  WriteOut("ERROR!\r\n");
  WriteOut(reason);
  EndRun(kExitFailure);
}

void EndRun(int code) {
  FlushOut();
  PlatformExit(code);
}

namespace {

// The first pass over the arguments: every setting, so that a setting counts
// wherever it stands and a bad value ends the run before any file is looked
// at. Reading stops at the help option, as the run does. The quiet option is
// followed as it stands, so that a report keeps the banner a later "-q"
// would not have hidden; afterwards the flags are as they were.
void ApplySettings() {
  for (const std::string& argument : Arguments) {
    if (argument.find('=') != std::string::npos) {
      ApplySetting(argument);
    } else if (const Option* option = FindOption(argument)) {
      if (!option->flag) break;
      if (option->flag == &Quiet) Quiet = true;
    }
  }
  Quiet = false;
}

// Whether the settings among `words` before any help option leave the text
// read as UTF-8 (the last charset setting says so). Reports nothing.
bool AsksForUtf8Text(const std::vector<std::string>& words) {
  bool utf8 = false;
  for (const std::string& word : words) {
    if (word.find('=') != std::string::npos) {
      if (const std::optional<bool> value = SettingValue(word, &TextIsUtf8)) utf8 = *value;
    } else if (const Option* option = FindOption(word)) {
      if (!option->flag) break;
    }
  }
  return utf8;
}

// Whether `argument` is a text to encode: neither a setting nor an option.
bool IsInput(const std::string& argument) {
  return argument.find('=') == std::string::npos && FindOption(argument) == nullptr;
}

}  // namespace

void ParseCommandLine() {
  PlatformCommandLine line = PlatformGetCommandLine();
  Arguments = line.isText ? SplitCommandLine(line.text, PlatformIsLeadByte) : std::move(line.words);
  // A text read as UTF-8 is taken from the command line in UTF-8, split by
  // the same rules (its separators and quotes are the same ASCII bytes, and
  // it has no lead bytes), so that what was typed arrives whatever the
  // console's code page. Whether it is asked for is read from that line's own
  // words: in the other, a character its code page lacks is "?", which alone
  // is the help option, before which no setting counts.
  if (line.isText) {
    const PlatformCommandLine utf8 = PlatformGetUtf8CommandLine();
    std::vector<std::string> words = SplitCommandLine(utf8.text, nullptr);
    if (utf8.isText && AsksForUtf8Text(words)) Arguments = std::move(words);
  }
  ApplySettings();
  // A stream is opened only for the text that is encoded, the last one given;
  // an earlier "@" file is only checked, so that "@-" never reads standard
  // input for a text that is not encoded.
  size_t lastInput = Arguments.size();
  for (size_t i = 0; i < Arguments.size(); ++i) {
    if (IsInput(Arguments[i])) lastInput = i;
  }
  for (size_t i = 0; i < Arguments.size(); ++i) {
    const std::string& argument = Arguments[i];
    if (argument.find('=') != std::string::npos) continue;
    if (const Option* option = FindOption(argument)) {
      if (!option->flag) {
        ShowHelp();
        EndRun(kExitSuccess);
      }
      *option->flag = true;
    } else if (!argument.empty() && argument[0] == '@' && StreamInput) {
      if (i == lastInput) {
        OpenInputStream(argument.substr(1));
      } else {
        CheckStreamName(argument.substr(1));
      }
      InputText = {};
    } else if (!argument.empty() && argument[0] == '@') {
      LoadedInput = LoadInputFile(argument.substr(1));
      InputText = LoadedInput.View();
      InputTextRawLines = LoadedInput.rawLines;
      InputTextReads = LoadedInput.reads;
    } else {
      InputText = Dequote(argument);
      InputTextRawLines = false;
      InputTextReads = nullptr;
    }
  }
}

void RunQuillo() {
  try {
    BuildUpperCaseTable();
    StartOutput();
    SetDefaultFlags();
    ParseCommandLine();
    if (InputIsStream) {
      // An empty stream is an empty output: no help text in a pipeline.
      EncodeInputStream();
    } else {
      if (InputText.empty()) ShowHelp();
      EncodeInput();
    }
    EndRun(kExitSuccess);
  } catch (const std::bad_alloc&) {
    FailUnforeseen(kFailureMemory, "Out of memory");
  } catch (const std::exception& failure) {
    FailUnforeseen(kFailureOther, failure.what());
  }
}
