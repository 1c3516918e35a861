// The Win32 half on real files, run under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/Platform.h"

namespace {

class Win32Platform : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ASSERT_NE(GetTempPathA(sizeof(temp), temp), 0u);
    char name[MAX_PATH];
    ASSERT_NE(GetTempFileNameA(temp, "qlo", 0, name), 0u);
    DeleteFileA(name);
    ASSERT_TRUE(CreateDirectoryA(name, nullptr));
    folder_ = name;
  }
  void TearDown() override {
    for (const std::string& file : files_) DeleteFileA(file.c_str());
    RemoveDirectoryA(folder_.c_str());
  }
  // A file of `size` bytes: `content`, then nothing written (sparse where the
  // file system allows it).
  std::string Make(const std::string& name, const std::string& content, int64_t size = -1) {
    const std::string path = folder_ + "\\" + name;
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    if (!content.empty()) {
      EXPECT_TRUE(WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
    }
    if (size >= 0) {
      LARGE_INTEGER end;
      end.QuadPart = size;
      EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
      EXPECT_TRUE(SetEndOfFile(file));
    }
    CloseHandle(file);
    files_.push_back(path);
    return path;
  }
  std::string folder_;
  std::vector<std::string> files_;
};

TEST_F(Win32Platform, FindEntryGivesBothHalvesOfTheSize) {
  struct Row {
    int64_t size;
  };
  // 0, small, above 2^31 (the low half's top bit set), exactly 2^32 (low half
  // 0) and 5 GiB (high half 1).
  const Row rows[] = {{0}, {5}, {3000000000LL}, {1LL << 32}, {5LL << 30}};
  for (const Row& row : rows) {
    std::string name = "f";
    name += std::to_string(row.size);
    const std::string path = Make(name, "", row.size);
    const PlatformEntry entry = PlatformFindEntry(path);
    EXPECT_TRUE(entry.found) << row.size;
    EXPECT_FALSE(entry.folder) << row.size;
    EXPECT_EQ(entry.size, row.size);
  }
}

TEST_F(Win32Platform, FindEntryFoldersMissingNamesAndWildcards) {
  Make("abc.txt", "x");
  EXPECT_TRUE(PlatformFindEntry(folder_).found);
  EXPECT_TRUE(PlatformFindEntry(folder_).folder);
  EXPECT_FALSE(PlatformFindEntry(folder_ + "\\missing.txt").found);
  // The search alone would match each of these; the open never could.
  for (const char* name : {"\\ab*.txt", "\\a?c.txt", "\\*", "\\abc<txt", "\\abc>txt"}) {
    EXPECT_FALSE(PlatformFindEntry(folder_ + name).found) << name;
  }
  EXPECT_TRUE(PlatformWantsBackslashes());
}

TEST_F(Win32Platform, OpenReadAndLength) {
  const std::string path = Make("in.txt", "hello");
  PlatformFile file;
  ASSERT_EQ(PlatformOpenForReading(path, &file), 0);
  EXPECT_EQ(PlatformFileLength(file), 5);
  char buffer[16];
  size_t count = 99;
  ASSERT_EQ(PlatformRead(file, buffer, sizeof(buffer), &count), 0);
  EXPECT_EQ(std::string(buffer, count), "hello");
  ASSERT_EQ(PlatformRead(file, buffer, sizeof(buffer), &count), 0);
  EXPECT_EQ(count, 0u);  // end of file
  PlatformClose(file);
}

TEST_F(Win32Platform, OpenFailuresGiveTheSystemsNumber) {
  PlatformFile file;
  EXPECT_EQ(PlatformOpenForReading(folder_ + "\\missing.txt", &file), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(PlatformOpenForReading(folder_ + "\\ab*.txt", &file), ERROR_INVALID_NAME);
}

TEST_F(Win32Platform, OpenKeepsWritersOutAndFailsWhileOneWrites) {
  const std::string path = Make("held.txt", "abc");
  PlatformFile file;
  ASSERT_EQ(PlatformOpenForReading(path, &file), 0);
  // While we read, a writer is refused but another reader is not.
  HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  PlatformClose(file);
  // While another handle writes, the open fails with the sharing violation.
  writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(PlatformOpenForReading(path, &file), ERROR_SHARING_VIOLATION);
  CloseHandle(writer);
}

TEST_F(Win32Platform, FullPathOfARelativeName) {
  char current[MAX_PATH];
  ASSERT_NE(GetCurrentDirectoryA(sizeof(current), current), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(folder_.c_str()));
  const std::string full = PlatformFullPath("sub\\..\\x.txt");
  SetCurrentDirectoryA(current);
  EXPECT_EQ(full, folder_ + "\\x.txt");
  // Longer than MAX_PATH: the buffer grows.
  const std::string longName(300, 'n');
  EXPECT_EQ(PlatformFullPath(folder_ + "\\" + longName), folder_ + "\\" + longName);
}

TEST_F(Win32Platform, ErrorTextIsTheSystemsOwn) {
  char text[512];
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      ERROR_SHARING_VIOLATION, 0, text, sizeof(text), nullptr);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(PlatformErrorText(ERROR_SHARING_VIOLATION), std::string(text, length));
  // A number the system has no text for still gives a text.
  EXPECT_FALSE(PlatformErrorText(0x7FFFFFF0).empty());
}

TEST(Win32Output, FullNonBlockingPipeIsWaitedFor) {
  // A small pipe in non-blocking mode, read slowly: the write must wait for
  // the reader instead of failing or losing bytes.
  HANDLE reader = nullptr, writer = nullptr;
  ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 4096));
  DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  ASSERT_TRUE(SetNamedPipeHandleState(writer, &mode, nullptr, nullptr));
  DWORD probe = 0;
  const std::string filler(65536, 'f');
  ASSERT_TRUE(WriteFile(writer, filler.data(), static_cast<DWORD>(filler.size()), &probe, nullptr));
  ASSERT_LT(probe, filler.size()) << "the pipe took everything: it is not in non-blocking mode";

  std::string expected = filler.substr(0, probe);
  std::string text;
  for (int i = 0; text.size() < (1u << 20); ++i) text += std::to_string(i) + ",";
  expected += text;

  struct Reading {
    HANDLE pipe;
    size_t wanted;
    std::string received;
  } reading{reader, expected.size(), {}};
  const HANDLE thread = CreateThread(
      nullptr, 0,
      // WINAPI: a thread routine uses the system's calling convention (stdcall
      // on 32-bit Windows).
      [](void* argument) WINAPI -> DWORD {
        auto& r = *static_cast<Reading*>(argument);
        char piece[1024];
        DWORD got = 0;
        while (r.received.size() < r.wanted && ReadFile(r.pipe, piece, sizeof(piece), &got, nullptr)) {
          r.received.append(piece, got);
          Sleep(0);
        }
        return 0;
      },
      &reading, 0, nullptr);
  ASSERT_NE(thread, nullptr);

  const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, writer);
  PlatformStart(0, nullptr);
  const int error = PlatformWriteStdout(text);
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
  PlatformStart(0, nullptr);
  CloseHandle(writer);  // the reader then meets the end of the pipe
  WaitForSingleObject(thread, 60000);
  CloseHandle(thread);
  CloseHandle(reader);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(reading.received == expected) << reading.received.size() << " of " << expected.size() << " bytes";
}

TEST_F(Win32Platform, UpperCaseTableFoldsAsciiLettersAndKeepsOtherAsciiBytes) {
  unsigned char table[256];
  PlatformUpperCaseTable(table);
  for (int i = 0; i < 128; ++i) {
    EXPECT_EQ(table[i], (i >= 'a' && i <= 'z') ? i - 32 : i) << i;
  }
}

}  // namespace
