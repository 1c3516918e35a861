// The POSIX half on real files. Where it was built without read leases
// (QUILLO_HAVE_READ_LEASES=0: a system without them, or the posix-portable
// preset), the tests of mapping and leases give way to tests that every file
// is read.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "encoder/LineJoin.h"
#include "tests/JoinedText.h"
#include "app/InputFile.h"
#include "platform/Platform.h"

namespace {

#if QUILLO_HAVE_READ_LEASES
// Ends every lease this process holds, as the system does for a writer that
// has waited its lease-break time.
void EndLeases() {
  for (int fd = 3; fd < 1024; ++fd) (void)fcntl(fd, F_SETLEASE, F_UNLCK);
}
#endif

// Whether another process could open `path` for writing now, without waiting.
bool WriterGetsIn(const std::string& path) {
  const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer < 0) return false;
  close(writer);
  return true;
}

class PosixPlatform : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quillo-platform-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }
  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // Starts another process that opens `path` for writing and keeps it open
  // until it is killed; returns its id once the file is open, or -1.
  static pid_t HoldOpenForWriting(const std::string& path) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t writer = fork();
    if (writer == 0) {
      const char opened = open(path.c_str(), O_WRONLY) >= 0 ? 'y' : 'n';
      (void)!write(ready[1], &opened, 1);
      pause();
      _exit(0);
    }
    char opened = 0;
    const bool told = writer > 0 && read(ready[0], &opened, 1) == 1;
    close(ready[0]);
    close(ready[1]);
    if (told && opened == 'y') return writer;
    if (writer > 0) Stop(writer);
    return -1;
  }
  static void Stop(pid_t process) {
    kill(process, SIGKILL);
    waitpid(process, nullptr, 0);
  }
  // The first `length` bytes of the file at `path`, mapped and the file closed
  // again; a read of bytes lost ends the process with "bytes lost" and code 3.
  const char* MapWhole(const std::string& path, size_t length) {
    PlatformFile file;
    const int error = PlatformOpenForReading(path, &file);
    EXPECT_EQ(error, 0);
    if (error != 0) return nullptr;
    const char* bytes = PlatformMapFile(file, length, [] {
      (void)!write(2, "bytes lost\n", 11);
      _exit(3);
    });
    PlatformClose(file);
    return bytes;
  }
  std::string folder_;
};

TEST_F(PosixPlatform, UpperCaseTableFoldsAsciiAndCodePage1252Letters) {
  unsigned char table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
  PlatformUpperCaseTable(table);
  for (int i = 0; i < 256; ++i) {
    int expected = i;
    if (i >= 'a' && i <= 'z') expected = i - 32;
    if (i >= 0xE0 && i <= 0xFE && i != 0xF7) expected = i - 32;
    if (i == 0x9A || i == 0x9C || i == 0x9E) expected = i - 16;
    if (i == 0xFF) expected = 0x9F;
    EXPECT_EQ(table[i], expected) << i;
  }
}

TEST_F(PosixPlatform, FindEntry) {
  const std::string file = Write("a.txt", "hello");
  const std::string withBackslash = Write("a\\b", "x");
  EXPECT_TRUE(PlatformFindEntry(file).found);
  EXPECT_FALSE(PlatformFindEntry(file).folder);
  EXPECT_EQ(PlatformFindEntry(file).size, 5);
  EXPECT_TRUE(PlatformFindEntry(folder_).folder);
  EXPECT_FALSE(PlatformFindEntry(folder_ + "/missing").found);
  EXPECT_FALSE(PlatformFindEntry(folder_ + "/*.txt").found);  // no wildcards
  EXPECT_TRUE(PlatformFindEntry(withBackslash).found);
  EXPECT_FALSE(PlatformWantsBackslashes());
}

TEST_F(PosixPlatform, ReadsAFileToItsEnd) {
  const std::string path = Write("r.txt", "0123456789");
  PlatformFile file;
  ASSERT_EQ(PlatformOpenForReading(path, &file), 0);
  EXPECT_EQ(PlatformFileLength(file), 10);
  char buffer[4];
  std::string got;
  size_t count;
  do {
    ASSERT_EQ(PlatformRead(file, buffer, sizeof buffer, &count), 0);
    got.append(buffer, count);
  } while (count > 0);
  PlatformClose(file);
  EXPECT_EQ(got, "0123456789");
}

TEST_F(PosixPlatform, ReservedTextIsZeroAndWritableToItsEnd) {
  // Large or not (huge pages where the system has them), every byte of the
  // capacity is there, zero, and the text's own.
  const size_t capacity = 3 * 1024 * 1024 + 5;
  for (const bool large : {false, true}) {
    char* text = PlatformReserveText(capacity, large);
    ASSERT_NE(text, nullptr) << "large " << large;
#if QUILLO_HAVE_MADV_HUGEPAGE
    if (large) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(text) % (2 * 1024 * 1024), 0u);
    }
#endif
    for (const size_t at : {size_t{0}, capacity / 2, capacity - 1}) {
      EXPECT_EQ(text[at], 0) << "large " << large << ", byte " << at;
      text[at] = 'x';
    }
    PlatformReleaseText(text, capacity);
  }
}

#if QUILLO_HAVE_MADV_HUGEPAGE
TEST_F(PosixPlatform, LargeTextGivesBackThePagesPastItsEnd) {
  // A large text is reserved with 2 MiB more than it needs, to start on a
  // huge-page boundary; what lies past its last page is given back, also
  // when its size is no multiple of a page (a loaded text's seldom is).
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t capacity = 3 * 1024 * 1024 + 5;
  char* text = PlatformReserveText(capacity, true);
  ASSERT_NE(text, nullptr);
  char* end = text + (capacity + page - 1) / page * page;
  unsigned char resident;
  errno = 0;
  EXPECT_EQ(mincore(end, page, &resident), -1) << "the page after the text is still mapped";
  EXPECT_EQ(errno, ENOMEM);
  PlatformReleaseText(text, capacity);
}
#endif

#if QUILLO_HAVE_READ_LEASES
TEST_F(PosixPlatform, FileOpenForWritingElsewhereIsRefused) {
  const std::string path = Write("w.txt", "data");
  // Another process holds the file open for writing.
  const pid_t writer = HoldOpenForWriting(path);
  ASSERT_GT(writer, 0);
  PlatformFile file;
  const int error = PlatformOpenForReading(path, &file);
  Stop(writer);
  EXPECT_EQ(error, kPlatformErrorOpenForWriting);
  EXPECT_EQ(PlatformErrorText(error), "The file is open for writing in another process");
  // Once the writer is gone the file opens.
  ASSERT_EQ(PlatformOpenForReading(path, &file), 0);
  PlatformClose(file);
}

TEST_F(PosixPlatform, WriterIsTurnedAwayWithoutEndingTheReader) {
  // A writer that will not wait is refused while the file is open for
  // reading; the lease break that its open starts is signalled to the reader
  // (this process), which must live on.
  const std::string path = Write("held.txt", "text");
  PlatformFile file;
  ASSERT_EQ(PlatformOpenForReading(path, &file), 0);
  const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
  const int error = errno;
  // A file whose lease is being given up is no longer mapped, only read.
  const char* mapped = writer < 0 ? PlatformMapFile(file, 4, [] { _exit(3); }) : nullptr;
  PlatformClose(file);
  if (writer >= 0) {
    close(writer);
    GTEST_SKIP() << "no lease could be taken on " << path;
  }
  EXPECT_EQ(error, EWOULDBLOCK);
  EXPECT_EQ(mapped, nullptr);
  PlatformUnmapFile(mapped, 4);
}

TEST_F(PosixPlatform, StreamIsRefusedToAWriterThenLetsWritersIn) {
  const std::string path = Write("s.txt", "data");
  const pid_t writer = HoldOpenForWriting(path);
  ASSERT_GT(writer, 0);
  PlatformFile file;
  const int error = PlatformOpenForStreaming(path, &file);
  Stop(writer);
  EXPECT_EQ(error, kPlatformErrorOpenForWriting);
  // Opened, it keeps no lease: a writer that will not wait gets in at once,
  // and the reads go on.
  ASSERT_EQ(PlatformOpenForStreaming(path, &file), 0);
  const int late = open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK);
  EXPECT_GE(late, 0) << "the writer was kept out: " << std::strerror(errno);
  if (late >= 0) {
    EXPECT_EQ(write(late, "+", 1), 1);
    close(late);
  }
  char buffer[16];
  size_t count = 0;
  ASSERT_EQ(PlatformRead(file, buffer, sizeof buffer, &count), 0);
  EXPECT_EQ(std::string(buffer, count), "data+");
  PlatformClose(file);
}

TEST_F(PosixPlatform, WriterOfAMappedFileGetsInOnceTheTextIsACopy) {
  const std::string content(3 * 4096 + 5, 'k');
  const std::string path = Write("kept.txt", content);
  const char* bytes = MapWhole(path, content.size());
  ASSERT_NE(bytes, nullptr) << "no lease could be taken on " << path;
  // The first writer is turned away and asks for the lease; the mapping then
  // becomes a copy and the lease goes, so the next one cuts the file short.
  EXPECT_FALSE(WriterGetsIn(path));
  const int writer = open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK);
  EXPECT_GE(writer, 0) << "the lease was not given up";
  if (writer >= 0) close(writer);
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_size, 0);
  // The text is still all there: no bus error, the same bytes.
  EXPECT_EQ(std::string(bytes, content.size()), content);
  PlatformUnmapFile(bytes, content.size());
}

TEST_F(PosixPlatform, CopiesOfAMappedFileAreItsBytesBeforeAndAfterAWriterGetsIn) {
  // Bytes that differ from offset to offset, so that a piece read from the
  // wrong place shows.
  std::string content(3 * 4096 + 5, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('!' + i * 7 % 89);
  const std::string path = Write("copied.txt", content);
  const char* bytes = MapWhole(path, content.size());
  ASSERT_NE(bytes, nullptr) << "no lease could be taken on " << path;
  const std::vector<std::pair<size_t, size_t>> pieces = {
      {0, content.size()}, {1, 4095}, {4090, 20}, {content.size() - 1, 1}, {2 * 4096, 4101}};
  auto expectCopies = [&](const char* when) {
    for (const auto& [from, count] : pieces) {
      std::string copy(count, '\0');
      PlatformCopyMapped(bytes + from, count, copy.data());
      EXPECT_TRUE(copy == content.substr(from, count)) << when << ": " << count << " bytes from " << from;
    }
  };
  expectCopies("while the lease is held");
  PlatformWillReadMapped(bytes + 5, content.size() - 5);
  EXPECT_EQ(std::string(bytes, content.size()), content);
  // A writer that gets in and writes other bytes over the whole file changes
  // nothing in the text.
  EXPECT_FALSE(WriterGetsIn(path));
  const int writer = open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK);
  ASSERT_GE(writer, 0) << "the lease was not given up";
  const std::string other(content.size(), 'z');
  EXPECT_EQ(write(writer, other.data(), other.size()), static_cast<ssize_t>(other.size()));
  close(writer);
  expectCopies("after a writer rewrote the file");
  PlatformUnmapFile(bytes, content.size());
}

TEST_F(PosixPlatform, MappedFileCutShortEndsTheRunThroughTheCallback) {
  const std::string content(3 * 4096 + 5, 'm');
  const std::string path = Write("mapped.txt", content);
  const char* bytes = MapWhole(path, content.size());
  ASSERT_NE(bytes, nullptr) << "no lease could be taken on " << path;
  EXPECT_EQ(std::string(bytes, content.size()), content);
  EXPECT_EXIT(
      {
        EndLeases();
        (void)!truncate(path.c_str(), 100);
        const volatile char* lost = bytes + 2 * 4096;
        (void)*lost;
      },
      ::testing::ExitedWithCode(3), "bytes lost");
  // Being told that the lost bytes will be read is only a hint: it does not
  // end the run by itself.
  EXPECT_EXIT(
      {
        EndLeases();
        (void)!truncate(path.c_str(), 100);
        PlatformWillReadMapped(bytes + 5, content.size() - 5);
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // A bus error from anywhere else still ends the process as a bus error.
  EXPECT_EXIT(raise(SIGBUS), ::testing::KilledBySignal(SIGBUS), "");
  PlatformUnmapFile(bytes, content.size());
}

TEST_F(PosixPlatform, InputFileCutShortWhileMappedEndsTheRunAsAReadFailure) {
  // Lines that end in CR LF: the loaded text is the mapping itself.
  std::string content;
  while (content.size() < 64 * 1024) content += "0123456789abcdef\r\n";
  const std::string path = Write("cut.txt", content);
  EXPECT_EXIT(
      {
        const LoadedText text = LoadInputFile(path);
        EndLeases();
        (void)!truncate(path.c_str(), 10);
        const volatile char* lost = text.View().data() + 40000;
        (void)*lost;
      },
      ::testing::ExitedWithCode(1),
      "File read error\r\nCannot read file \".*cut\\.txt\"\\. The file was cut short while it was read\\.\r\n\r\n");
}

#else   // no read leases: every input file is read

TEST_F(PosixPlatform, FileOpenForWritingElsewhereIsReadAsItIs) {
  // Nothing can see the writer: the file opens, and its text is read.
  const std::string path = Write("w.txt", "data");
  const pid_t writer = HoldOpenForWriting(path);
  ASSERT_GT(writer, 0);
  PlatformFile file;
  const int error = PlatformOpenForReading(path, &file);
  if (error == 0) PlatformClose(file);
  const LoadedText text = LoadInputFile(path);
  Stop(writer);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(JoinLines(text.View()), "data\r\n");
  EXPECT_FALSE(text.bytes.get_deleter().mapped);
}

TEST_F(PosixPlatform, InputFileIsReadNotMappedAndKeepsItsTextWhenCutShort) {
  // Texts that a build with leases maps (lines already in CR LF), copies from
  // the mapping (lines to join, a NUL) or reads into large pages (from 1 MiB).
  std::string large;
  while (large.size() < 2 * 1024 * 1024) large += "0123456789abcdef\r\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"one\r\ntwo\r\n", "one\r\ntwo\r\n"},
      {"one\ntwo", "one\r\ntwo\r\n"},
      {std::string("a\rb\0c", 5), "a\r\nb\r\n"},
      {large, large},
  };
  for (const auto& [content, expected] : cases) {
    const std::string path = Write("in.txt", content);
    PlatformFile file;
    ASSERT_EQ(PlatformOpenForReading(path, &file), 0);
    EXPECT_EQ(PlatformMapFile(file, content.size(), [] { _exit(3); }), nullptr);
    PlatformClose(file);

    const LoadedText text = LoadInputFile(path);
    EXPECT_FALSE(text.bytes.get_deleter().mapped) << content.size() << " bytes";
    EXPECT_EQ(JoinLines(text.View()), expected) << content.size() << " bytes";
    // No lease keeps a writer waiting, and cutting the file short no longer
    // touches the text.
    EXPECT_TRUE(WriterGetsIn(path));
    ASSERT_EQ(truncate(path.c_str(), 0), 0);
    EXPECT_EQ(JoinLines(text.View()), expected) << content.size() << " bytes, after the file was cut short";
  }
}
#endif  // QUILLO_HAVE_READ_LEASES

#ifdef F_GETPIPE_SZ  // a system that tells a pipe's size
TEST_F(PosixPlatform, WidenedPipesHoldMore) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  PlatformWidenPipes(fds[0]);
  const int size = fcntl(fds[0], F_GETPIPE_SZ);
#if QUILLO_HAVE_PIPE_SIZE
  EXPECT_GE(size, 1 << 20);
#else
  EXPECT_EQ(size, 1 << 16);  // as every pipe begins
#endif
  close(fds[0]);
  close(fds[1]);
  // A file that is no pipe is left as it is.
  PlatformFile file;
  ASSERT_EQ(PlatformOpenForReading(Write("f.txt", "x"), &file), 0);
  PlatformWidenPipes(file);
  PlatformClose(file);
}
#endif

TEST_F(PosixPlatform, OpenFailuresGiveTheSystemErrorNumber) {
  PlatformFile file;
  EXPECT_EQ(PlatformOpenForReading(folder_ + "/missing", &file), ENOENT);
  EXPECT_EQ(PlatformErrorText(ENOENT), "No such file or directory");
}

TEST_F(PosixPlatform, FullPathFoldsAgainstTheCurrentFolder) {
  char* current = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(folder_.c_str()), 0);
  EXPECT_EQ(PlatformFullPath("x/../y.txt"), folder_ + "/y.txt");
  EXPECT_EQ(PlatformFullPath("/abs/./p"), "/abs/p");
  ASSERT_EQ(chdir(current), 0);
  std::free(current);
}

}  // namespace
