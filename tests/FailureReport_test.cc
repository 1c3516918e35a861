#include "app/FailureReport.h"

#include <gtest/gtest.h>

#include "SrcLib/uLib/uLib.h"
#include "platform/FullPath.h"

namespace {

TEST(FailureReport, ThreeLinesWithOneFullStop) {
  char buffer[64];
  auto format = [&](std::string_view kind, std::string_view message) {
    return std::string(FormatFailureReport(kind, message, buffer, sizeof buffer));
  };
  EXPECT_EQ(format("Write error", "Broken pipe"), "Write error\r\nBroken pipe.\r\n\r\n");
  EXPECT_EQ(format("Kind", "Ends with one."), "Kind\r\nEnds with one.\r\n\r\n");
  EXPECT_EQ(format("Kind", ""), "Kind\r\n.\r\n\r\n");
  // A message too long for the buffer is cut; the layout stays.
  EXPECT_EQ(format("Kind", std::string(100, 'm')), "Kind\r\n" + std::string(64 - 11, 'm') + ".\r\n\r\n");
}

TEST(FailureReport, SystemTextLosesItsTrailingBlanksControlsAndFullStops) {
  EXPECT_EQ(TrimSystemText("Access is denied.\r\n"), "Access is denied");
  EXPECT_EQ(TrimSystemText("No such file . . \t"), "No such file");
  EXPECT_EQ(TrimSystemText("Odd. text"), "Odd. text");
  EXPECT_EQ(TrimSystemText("...\r\n"), "");
  EXPECT_EQ(TrimSystemText("\xE9t\xE9."), "\xE9t\xE9");
}

TEST(FailureReport, FileFailureMessage) {
  EXPECT_EQ(FileFailureMessage("Cannot open", "/a/b c", "Permission denied.\r\n"),
            "Cannot open file \"/a/b c\". Permission denied");
}

TEST(FullPath, FoldsAgainstTheCurrentFolder) {
  const struct {
    std::string_view current, name, path;
  } cases[] = {
      {"/work", "in.txt", "/work/in.txt"},
      {"/work", "/etc/x", "/etc/x"},
      {"/work/a", "../b/./c", "/work/b/c"},
      {"/work", "../../../x", "/x"},
      {"/", "x", "/x"},
      {"/work", "a//b", "/work/a/b"},
      {"/work", ".", "/work"},
      {"/work", "a\\b", "/work/a\\b"},
      {"/work", " lead", "/work/ lead"},
  };
  for (const auto& c : cases) EXPECT_EQ(FoldFullPath(c.current, c.name), c.path) << c.name;
}

}  // namespace
