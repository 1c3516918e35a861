// The driver run as a whole program on the fake platform: options, texts,
// exit codes and what reaches standard output and standard error.
#include "app/Driver.h"

#include <gtest/gtest.h>

#include "tests/FakePlatform.h"
#include "tests/TestBytes.h"

namespace {

const std::string kBanner =
    "quillo v1.0\r\n"
    "Encode unicode code points from command line\r\n"
    "Syntax: quillo [options] \"string\"  (more help -?)\r\n";

const std::string kHelp =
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

const std::string kUsage = kBanner + kHelp;

struct RunCase {
  std::vector<std::string> arguments;
  std::string out;
  int code;
};

void ExpectRuns(const std::vector<RunCase>& cases) {
  for (const RunCase& c : cases) {
    std::string shown;
    for (const auto& a : c.arguments) shown += "[" + a + "] ";
    EXPECT_EQ(fake::Run(c.arguments), c.code) << shown;
    EXPECT_EQ(fake::Platform().out, c.out) << shown;
    EXPECT_EQ(fake::Platform().err, "") << shown;
  }
}

TEST(Driver, OptionsSettingsAndInputArguments) {
  ExpectRuns({
      {{}, kUsage, 0},
      {{"A\\u263A"}, "A\xE2\x98\xBA", 0},
      {{"-h", "A\\u263A"}, "41 E2 98 BA ", 0},
      {{"A\\u263A", "-h"}, "41 E2 98 BA ", 0},  // options count wherever they stand
      {{"-h"}, kUsage, 0},
      {{"-q"}, "", 0},
      {{"-q", "-?"}, "", 0},
      {{"-?", "-q"}, kUsage, 0},
      {{"abc", "-?", "xyz"}, kUsage, 0},
      {{"-?", "@missing"}, kUsage, 0},
      {{"abc", "xyz"}, "xyz", 0},
      {{"1+1=2"}, kUsage, 0},                   // a setting, skipped
      {{"abc", "name=a b", "-h"}, "61 62 63 ", 0},
      {{"-h=1", "abc"}, "abc", 0},
      {{"@x=y"}, kUsage, 0},
      {{" @abc"}, "@abc", 0},                   // trimmed, but not a file name
      {{"-H", "x"}, "78 ", 0},
      {{"--HEX", "x"}, "78 ", 0},
      {{"/Q"}, "", 0},
      {{"--Quiet"}, "", 0},
      {{"--HELP"}, kUsage, 0},
      {{"/?"}, kUsage, 0},
      {{"?"}, kUsage, 0},
      {{"-verbose", "--VERBOSE", "/verbose", "x"}, "x", 0},
      {{"-8", "/8", "--utf8", "--UTF-8", "x"}, "x", 0},
      {{"-8|--utf8", "x"}, "x", 0},             // spans two forms of one list
      {{"8|--utf8"}, "8|--utf8", 0},            // a part of a form is no option
      {{"-8|-h"}, "-8|-h", 0},                  // forms of two lists
      {{"-16"}, "-16", 0},
      {{"--utf16"}, "--utf16", 0},
      {{"-32"}, "-32", 0},
      {{"--utf32"}, "--utf32", 0},
      {{"-"}, "-", 0},
      {{"h"}, "h", 0},
      {{"-\xC9"}, "-\xC3\x89", 0},              // only A-Z fold
      {{"   "}, kUsage, 0},
      {{""}, kUsage, 0},
      {{"x", ""}, kUsage, 0},                   // the last input argument wins
      {{"'abc'"}, "abc", 0},
      {{"b'"}, "b'", 0},
      {{" \"a b\" "}, "a b", 0},
  });
}

TEST(Driver, FailReportsTheReasonWithoutLineEnd) {
  ExpectRuns({
      {{"@"}, kBanner + "ERROR!\r\nFilename empty?", 1},
      {{"-q", "@"}, "ERROR!\r\nFilename empty?", 1},
      {{"@", "-q"}, kBanner + "ERROR!\r\nFilename empty?", 1},
      {{"@missing", "-?"}, kBanner + "ERROR!\r\nFile missing? (missing)", 1},
      {{"abc", "@missing"}, kBanner + "ERROR!\r\nFile missing? (missing)", 1},
  });
}

TEST(Driver, SurrogatesSettingWhereverItStands) {
  const std::string pair = R"(\ud83d\ude00)";
  const std::string joined = "F0 9F 98 80 ", each = "ED A0 BD ED B8 80 ";
  const std::string bad = kBanner + "ERROR!\r\nSetting value unknown? (surrogates=yes; surrogates takes join or each)";
  ExpectRuns({
      {{"-h", pair}, each, 0},
      {{"-h", "surrogates=join", pair}, joined, 0},
      {{"-h", pair, "surrogates=join"}, joined, 0},  // it applies to a text before it too
      {{"-h", "SURROGATES=Join", pair}, joined, 0},  // A-Z fold in name and value
      {{"-h", "surrogates=each", pair}, each, 0},
      {{"-h", "surrogates=join", "surrogates=each", pair}, each, 0},  // the last one wins
      {{"-h", "surrogates=each", "surrogates=join", pair}, joined, 0},
      {{"-h", "other=join", pair}, each, 0},  // other settings stay skipped
      {{"-h", "surrogates=join", "x=1", "a=b=c", pair}, joined, 0},
      {{"surrogates=join"}, kUsage, 0},  // still no text to encode
      {{"surrogates=yes", "abc"}, bad, 1},  // nothing is encoded
      {{"abc", "surrogates=yes"}, bad, 1},
      {{"-q", "surrogates=yes"}, "ERROR!\r\nSetting value unknown? (surrogates=yes; surrogates takes join or each)", 1},
      {{"-?", "surrogates=yes"}, kUsage, 0},  // help ends the run before it is reached
      {{"@missing", "surrogates=yes"}, bad, 1},  // settings are read before any file
      {{"surrogates=", "abc"}, kBanner + "ERROR!\r\nSetting value unknown? (surrogates=; surrogates takes join or each)", 1},
      {{"Surrogates=JOIN ", "abc"},
       kBanner + "ERROR!\r\nSetting value unknown? (Surrogates=JOIN ; surrogates takes join or each)", 1},
  });
  // Before and after an "@" file, whose text ends with CR LF.
  fake::File file;
  file.content = pair;
  for (const auto& arguments : {std::vector<std::string>{"-h", "@pair.json", "surrogates=join"},
                                std::vector<std::string>{"-h", "surrogates=join", "@pair.json"}}) {
    EXPECT_EQ(fake::Run(arguments, {{"pair.json", file}}), 0);
    EXPECT_EQ(fake::Platform().out, joined + "0D 0A ") << arguments[1];
  }
}

TEST(Driver, CharsetSettingWhereverItStands) {
  const std::string text = "Zo\xC3\xAB \\u00e9";
  const std::string utf8 = "5A 6F C3 AB 20 C3 A9 ", latin1 = "5A 6F C3 83 C2 AB 20 C3 A9 ";
  const std::string bad = "ERROR!\r\nSetting value unknown? (charset=utf16; charset takes latin1 or utf8)";
  ExpectRuns({
      {{"-h", text}, latin1, 0},
      {{"-h", "charset=utf8", text}, utf8, 0},
      {{"-h", text, "CHARSET=UTF-8"}, utf8, 0},  // after the text, in any case, either spelling
      {{"-h", "charset=utf8", "charset=latin1", text}, latin1, 0},  // the last one wins
      {{"-h", "charset=utf8", "Charset=ISO-8859-1", text}, latin1, 0},
      {{"-q", "charset=utf16", text}, bad, 1},
      {{"-q", "@missing", "charset=utf16"}, bad, 1},  // settings are read before any file
      {{"-q", "charset=utf 8", text}, "ERROR!\r\nSetting value unknown? (charset=utf 8; charset takes latin1 or utf8)", 1},
  });
}

TEST(Driver, CommandLineTextIsSplitByTheProgram) {
  // Where the system hands over one text, the program's path comes first and
  // the rest splits by the program's own rules, two-byte characters whole.
  struct Case {
    std::string line;
    bool leadBytes;
    std::string out;
  };
  const Case cases[] = {
      {R"(C:\bin\quillo.exe -h "A\u263A")", false, "41 E2 98 BA "},
      {R"("C:\my bin\quillo.exe" x "" "a b")", false, "a b"},
      {"quillo -h \"\x81\" b\"", true, "C2 81 22 20 62 "},
      {"quillo -h \"\x81\" b\"", false, "62 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fake::RunCommandLineText(c.line, c.leadBytes), 0) << c.line;
    EXPECT_EQ(ToHex(fake::Platform().out), ToHex(c.out)) << c.line;
  }
}

TEST(Driver, WithUtf8TextTheCommandLineIsTakenInUtf8) {
  // Windows: the ANSI line has "?" where its code page lacks a character,
  // the UTF-8 line has the character; the latter counts only with
  // charset=utf8, and is split by the same rules, without lead bytes.
  struct Case {
    std::string ansi, utf8, out;
  };
  const Case cases[] = {
      {"quillo -h \"?\\u263A\"", "quillo -h \"\xE5\x90\x88\\u263A\"", "3F E2 98 BA "},
      {"quillo -h charset=utf8 \"?\\u263A\"", "quillo -h charset=utf8 \"\xE5\x90\x88\\u263A\"",
       "E5 90 88 E2 98 BA "},
      {"quillo -h \"a ?\" charset=UTF-8", "quillo -h \"a \xC3\xA9\" charset=UTF-8", "61 20 C3 A9 "},
      // "?" alone is the help option, and the character it stands for is not.
      {"quillo -h ? \"\" charset=utf8 last", "quillo -h \xF0\x9F\x98\x80 \"\" charset=utf8 last", "6C 61 73 74 "},
      {"quillo -h \"?\" charset=utf8", "quillo -h \"\xE5\x90\x88\" charset=utf8", "E5 90 88 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fake::RunCommandLineText(c.ansi, true, c.utf8), 0) << c.ansi;
    EXPECT_EQ(ToHex(fake::Platform().out), ToHex(c.out)) << c.ansi;
  }
}

TEST(Driver, BannerAndHelpAppearOnce) {
  // An error report after the help text cannot happen (help ends the run), so
  // the banner is shown once in front of whichever comes first.
  EXPECT_EQ(fake::Run({"-q", "-?"}), 0);
  EXPECT_EQ(fake::Platform().out, "");
  EXPECT_EQ(fake::Run({"-?", "-?"}), 0);
  EXPECT_EQ(fake::Platform().out, kUsage);
}

TEST(Driver, ConsoleGetsEveryStatementAtOnceFilesGetFullBuffers) {
  auto& platform = fake::Platform();
  fake::Run({});
  EXPECT_EQ(platform.writes, (std::vector<size_t>{kUsage.size()}));

  // On a console: banner, help text, each a write of its own.
  platform = fake::State();
  platform.console = true;
  platform.arguments = {};
  try {
    RunQuillo();
  } catch (const fake::Exit&) {
  }
  EXPECT_EQ(platform.writes, (std::vector<size_t>{kBanner.size(), kHelp.size()}));
  EXPECT_EQ(platform.out, kUsage);
}

TEST(Driver, LargeOutputGoesOutInFewLargeWrites) {
  std::string text(1 << 20, 'a');
  EXPECT_EQ(fake::Run({text}), 0);
  EXPECT_EQ(fake::Platform().out, text);
  EXPECT_LE(fake::Platform().writes.size(), 64u);
}

TEST(Driver, RefusedWriteEndsTheRunWithTheReport) {
  const std::string text(200000, 'a');
  const std::string report = "Write error\r\nSystem text 28.\r\n\r\n";
  for (int refused : {1, 2, 3, 4}) {
    auto& platform = fake::Platform();
    platform = fake::State();
    platform.arguments = {text};
    platform.refuseWrite = refused;
    try {
      RunQuillo();
      FAIL();
    } catch (const fake::Exit& exit) {
      EXPECT_EQ(exit.code, 1);
    }
    // Everything before the refused write arrived, nothing after it.
    size_t before = 0;
    for (int i = 0; i + 1 < refused; ++i) before += platform.writes[i];
    EXPECT_EQ(platform.writes.size(), static_cast<size_t>(refused)) << refused;
    EXPECT_EQ(platform.out, text.substr(0, before)) << refused;
    EXPECT_EQ(platform.err, report) << refused;
  }
}

TEST(Driver, RefusedOnlyWriteIsReportedWithCodeOne) {
  // The final write-out of an encoded text, and the error report's own write.
  for (const char* argument : {"abc", "@"}) {
    auto& platform = fake::Platform();
    platform = fake::State();
    platform.arguments = {argument};
    platform.refuseWrite = 1;
    int code = -1;
    try {
      RunQuillo();
    } catch (const fake::Exit& exit) {
      code = exit.code;
    }
    EXPECT_EQ(code, 1) << argument;
    EXPECT_EQ(platform.out, "") << argument;
    EXPECT_EQ(platform.err, "Write error\r\nSystem text 28.\r\n\r\n") << argument;
  }
}

}  // namespace
