// Loading "@" files on the fake platform: the three checks, the limit, the
// re-joined text, and files that cannot be opened or read.
#include "app/InputFile.h"

#include "app/Driver.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include "tests/FakePlatform.h"
#include "tests/TestBytes.h"

namespace {

const std::string kBanner =
    "quillo v1.0\r\n"
    "Encode unicode code points from command line\r\n"
    "Syntax: quillo [options] \"string\"  (more help -?)\r\n";

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// Runs the program with `arguments` after `setUp` has filled the platform.
template <typename SetUp>
Outcome RunWith(const std::vector<std::string>& arguments, SetUp setUp) {
  auto& platform = fake::Platform();
  platform = fake::State();
  platform.arguments = arguments;
  setUp(platform);
  int code = -1;
  try {
    RunQuillo();
  } catch (const fake::Exit& exit) {
    code = exit.code;
  }
  EXPECT_EQ(platform.openFiles, 0) << "a file was left open";
  return {code, platform.out, platform.err};
}

Outcome RunWithFile(const std::string& name, const fake::File& file, std::vector<std::string> extra = {}) {
  std::vector<std::string> arguments = {"-h", "@" + name};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return RunWith(arguments, [&](fake::State& p) { p.files[name] = file; });
}

fake::File WithContent(std::string content) {
  fake::File file;
  file.content = std::move(content);
  return file;
}

TEST(InputFile, ChecksFailWithTheirReasons) {
  fake::File folder;
  folder.folder = true;
  fake::File tooLarge;
  tooLarge.statSize = kMaxInputFileSize + 1;
  fake::File huge;
  huge.statSize = 5368709120;
  fake::File sizeUnknown;
  sizeUnknown.statSize = -1;
  sizeUnknown.content = "x";
  const struct {
    std::string name;
    fake::File file;
    std::string reason;
  } cases[] = {
      {"dir", folder, "File missing? (dir)"},
      {"big.txt", tooLarge, "Filesize to large? (big.txt)"},
      {"huge", huge, "Filesize to large? (huge)"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = RunWithFile(c.name, c.file);
    EXPECT_EQ(outcome.code, 1) << c.name;
    EXPECT_EQ(outcome.out, kBanner + "ERROR!\r\n" + c.reason) << c.name;
    EXPECT_EQ(outcome.err, "");
  }
  const Outcome missing = RunWith({"@ name"}, [](fake::State& p) { p.files["name"] = WithContent("x"); });
  EXPECT_EQ(missing.out, kBanner + "ERROR!\r\nFile missing? ( name)");
}

TEST(InputFile, LoadsTheFileWithItsLinesJoined) {
  const struct {
    std::string content;
    std::string hexOut;
  } cases[] = {
      {"abc", "61 62 63 0D 0A "},
      {"a\nb", "61 0D 0A 62 0D 0A "},
      {"a\n\rb", "61 0D 0A 0D 0A 62 0D 0A "},
      {std::string("A\0B", 3), "41 0D 0A "},
      {"\r\n", "0D 0A "},
      {"\xE9\\u263A&#65;", "C3 A9 E2 98 BA 41 0D 0A "},
      {"\\u{41\n}", "5C 75 7B 34 31 0D 0A 7D 0D 0A "},  // an escape cannot span lines
  };
  for (const auto& c : cases) {
    const Outcome outcome = RunWithFile("in.txt", WithContent(c.content));
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.out, c.hexOut) << ToHex(c.content);
  }
}

TEST(InputFile, MappedFilesGiveTheTextThatReadingGives) {
  // Kept as mapped (CR LF throughout) and copied to be joined or cut.
  const std::string contents[] = {
      "a\r\nb\r\n", "a\r\nb", "a\nb\r\n", "a\r\n\r", std::string("a\r\n\0b\n", 7), "\xE9\\u263A\r\n",
      // As long once joined as the file is with its NUL.
      std::string("a\n\0", 3),
      std::string(300000, 'x') + "\r\n", std::string(200000, 'x') + "\n" + std::string(100000, 'y'),
      // Lines longer than the window in which lines are joined, each ending
      // in a plain-form escape that its line end cuts short, and many short
      // LF lines that span several windows.
      std::string(200000, 'x') + "\\u41\n" + std::string(100000, 'y') + "\\u41",
      std::string(100000, 'x') + "U+41\r" + std::string(100000, 'y') + "\\x7A\r\nz",
      [] {
        std::string lines;
        while (lines.size() < 300000) lines += "\\u00E9 line \\u41\n";
        return lines;
      }(),
      std::string("\0abc", 4),
  };
  for (const std::string& content : contents) {
    fake::File mapped = WithContent(content);
    mapped.mappable = true;
    const Outcome read = RunWithFile("in.txt", WithContent(content));
    const Outcome fromMapping = RunWithFile("in.txt", mapped);
    EXPECT_EQ(fake::Platform().mappings, 1) << ToHex(content.substr(0, 20));
    EXPECT_EQ(fromMapping.code, 0);
    EXPECT_EQ(fromMapping.out, read.out) << ToHex(content.substr(0, 20));
  }
}

TEST(InputFile, ReadsOfAnySizeGiveTheSameText) {
  // A read file whose lines all end in CR LF goes to the encoder as it is,
  // which the loader finds out read by read: a CR LF, a lone CR or LF and a
  // NUL at every place against the edge of a read, against the same file
  // mapped (whose lines the encoder joins).
  const std::string contents[] = {
      "a\r\nb\r\n", "a\r\nb", "ab\r", "a\r\n\r", "a\rb\r\n", "\na\r\n", "a\r\n\nb\r\n",
      std::string("a\r\n\0b\r\n", 7), "\\u41\r\n\\u42", "\r\n\r\n\r",
  };
  for (const std::string& content : contents) {
    fake::File mapped = WithContent(content);
    mapped.mappable = true;
    const Outcome whole = RunWithFile("in.txt", mapped);
    for (size_t chunk : {1, 2, 3, 5, 1 << 20}) {
      const Outcome pieces = RunWith({"-h", "@in.txt"}, [&](fake::State& p) {
        p.files["in.txt"] = WithContent(content);
        p.readChunk = chunk;
      });
      EXPECT_EQ(pieces.code, 0);
      EXPECT_EQ(pieces.out, whole.out) << ToHex(content) << " in reads of " << chunk;
    }
  }
}

TEST(InputFile, EmptyTextLeadsToTheHelpText) {
  for (std::string content : {std::string(), std::string("\0abc", 4)}) {
    const Outcome outcome = RunWith({"-q", "@e"}, [&](fake::State& p) { p.files["e"] = WithContent(content); });
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.out, "");
  }
}

TEST(InputFile, LaterArgumentsReplaceTheText) {
  auto setUp = [](fake::State& p) { p.files["f"] = WithContent("file"); };
  EXPECT_EQ(RunWith({"@f", "arg"}, setUp).out, "arg");
  EXPECT_EQ(RunWith({"arg", "@f"}, setUp).out, "file\r\n");
  EXPECT_EQ(RunWith({"@f", "@missing", "arg"}, setUp).out, kBanner + "ERROR!\r\nFile missing? (missing)");
}

TEST(InputFile, SizeLimitHoldsForTheBytesActuallyRead) {
  const std::string atLimit(kMaxInputFileSize, 'a');
  const struct {
    const char* what;
    std::string content;
    int64_t statSize;
    int64_t openLength;
    bool loads;
  } cases[] = {
      {"exactly the limit", atLimit, -1, -2, true},
      {"grew past the limit after the size test", atLimit + "b", 10, -2, false},
      {"grew after the open", atLimit + "b", 10, 10, false},
      {"a pipe of unknown length", atLimit + "b", 0, -1, false},
      {"a pipe within the limit", "abc", 0, -1, true},
      {"shrank after the size test", "abc", 5000, -2, true},
      {"shrank after the open", "abc", 5000, 5000, true},
  };
  for (const auto& c : cases) {
    fake::File file = WithContent(c.content);
    file.statSize = c.statSize;
    file.openLength = c.openLength;
    const Outcome outcome = RunWith({"-q", "@f"}, [&](fake::State& p) {
      p.files["f"] = file;
      p.readChunk = 100000;  // many reads, like a pipe
    });
    if (c.loads) {
      EXPECT_EQ(outcome.code, 0) << c.what;
      EXPECT_EQ(outcome.out, c.content + "\r\n") << c.what;
    } else {
      EXPECT_EQ(outcome.code, 1) << c.what;
      EXPECT_EQ(outcome.out, "ERROR!\r\nFilesize to large? (f)") << c.what;
    }
    EXPECT_EQ(outcome.err, "") << c.what;
  }
}

TEST(InputFile, FilesThatCannotBeOpenedOrReadEndTheRunOnStandardError) {
  fake::File locked = WithContent("abc");
  locked.openError = kPlatformErrorOpenForWriting;
  fake::File denied = WithContent("abc");
  denied.openError = 13;
  fake::File failsMidway = WithContent(std::string(300000, 'x'));
  failsMidway.readErrorAfter = 150000;
  fake::File failsAtOnce = WithContent("abc");
  failsAtOnce.readErrorAfter = 0;
  const struct {
    std::string name;
    fake::File file;
    std::string err;
  } cases[] = {
      {"sub/../in.txt", locked,
       "File open error\r\nCannot open file \"/work/in.txt\". Open for writing elsewhere.\r\n\r\n"},
      {"/etc/in.txt", denied, "File open error\r\nCannot open file \"/etc/in.txt\". System text 13.\r\n\r\n"},
      {"mid.txt", failsMidway, "File read error\r\nCannot read file \"/work/mid.txt\". System text 5.\r\n\r\n"},
      {"early.txt", failsAtOnce, "File read error\r\nCannot read file \"/work/early.txt\". System text 5.\r\n\r\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = RunWith({"@" + c.name, "never"}, [&](fake::State& p) {
      p.files[c.name] = c.file;
      p.readChunk = 50000;
    });
    EXPECT_EQ(outcome.code, 1) << c.name;
    EXPECT_EQ(outcome.out, "") << c.name;
    EXPECT_EQ(outcome.err, c.err) << c.name;
  }
}

TEST(InputFile, VanishedBetweenChecksAndOpen) {
  // The directory search still finds it; the open does not.
  fake::File vanished = WithContent("abc");
  vanished.openError = 2;
  const Outcome outcome = RunWithFile("gone", vanished);
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "File open error\r\nCannot open file \"/work/gone\". System text 2.\r\n\r\n");
}

}  // namespace
