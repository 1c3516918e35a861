// The POSIX half of the platform layer.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/FullPath.h"
#include "platform/Platform.h"

namespace {
int ArgumentCount = 0;
char** ArgumentValues = nullptr;

// Waits until `fd` can take more bytes. A parent may hand over its end of a
// pipe in non-blocking mode; a full pipe is then no refusal, only a wait.
int WaitUntilWritable(int fd) {
  pollfd ready = {fd, POLLOUT, 0};
  while (poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // Once poll() says the reader has gone (POLLERR, POLLHUP), the
        // next write fails with the error to report.
        if (const int error = WaitUntilWritable(fd)) return error;
        continue;
      }
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}
}  // namespace

void PlatformStart(int argc, char** argv) {
  ArgumentCount = argc;
  ArgumentValues = argv;
  // A closed pipe must be a refused write that the program reports.
  signal(SIGPIPE, SIG_IGN);
}

PlatformCommandLine PlatformGetCommandLine() {
  PlatformCommandLine line;
  for (int i = 1; i < ArgumentCount; ++i) line.words.emplace_back(ArgumentValues[i]);
  return line;
}

bool PlatformIsLeadByte(unsigned char) { return false; }

void PlatformUpperCaseTable(unsigned char table[256]) {
  // No ANSI code page here: fold a-z and the letters of code page 1252.
  for (int i = 0; i < 256; ++i) {
    int upper = i;
    if ((i >= 'a' && i <= 'z') || (i >= 0xE0 && i <= 0xFE && i != 0xF7)) upper = i - 0x20;
    if (i == 0x9A || i == 0x9C || i == 0x9E) upper = i - 0x10;
    if (i == 0xFF) upper = 0x9F;
    table[i] = static_cast<unsigned char>(upper);
  }
}

bool PlatformStdoutIsConsole() { return isatty(STDOUT_FILENO) == 1; }

int PlatformWriteStdout(std::string_view bytes) { return WriteAll(STDOUT_FILENO, bytes); }

int PlatformWriteStderr(std::string_view bytes) { return WriteAll(STDERR_FILENO, bytes); }

std::string PlatformErrorText(int error) {
  if (error == kPlatformErrorOpenForWriting) return "The file is open for writing in another process";
  if (error == kPlatformErrorFileCutShort) return "The file was cut short while it was read";
  return std::strerror(error);
}

void PlatformExit(int code) { _exit(code); }

PlatformEntry PlatformFindEntry(const std::string& name) {
  PlatformEntry entry;
  struct stat status;
  if (stat(name.c_str(), &status) != 0) return entry;
  entry.found = true;
  entry.folder = S_ISDIR(status.st_mode);
  entry.size = static_cast<int64_t>(status.st_size);
  return entry;
}

bool PlatformWantsBackslashes() { return false; }

namespace {
// The mapping that a bus error may come from, and what to do then. Only the
// last mapping is watched: an earlier text is no longer read.
const char* volatile WatchedBytes = nullptr;
volatile size_t WatchedLength = 0;
void (*volatile OnWatchedBytesLost)() = nullptr;
// A second descriptor of the watched file, which keeps its read lease.
int WatchedFile = -1;

// A read past the end of a file that shrank while mapped raises SIGBUS.
void OnBusError(int, siginfo_t* info, void*) {
  const char* at = static_cast<const char*>(info->si_addr);
  const char* bytes = WatchedBytes;
  if (bytes && at >= bytes && at < bytes + WatchedLength && OnWatchedBytesLost) OnWatchedBytesLost();
  // Not from the mapping: ends the process as a bus error does, once this
  // handler returns.
  signal(SIGBUS, SIG_DFL);
  raise(SIGBUS);
}

// A writer wants the mapped file: the mapping becomes a copy of its own, in
// place, before the lease goes, so the text stays as it was and the writer
// waits no longer than the copy takes. Should the copy fail, the lease goes
// all the same and a read of bytes the writer cuts off is a bus error.
void OnLeaseBreak(int) {
  const int savedErrno = errno;
  char* bytes = const_cast<char*>(WatchedBytes);
  const size_t length = WatchedLength;
  if (bytes && WatchedFile >= 0) {
    void* copy = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy != MAP_FAILED) {
      std::memcpy(copy, bytes, length);
      if (mremap(copy, length, length, MREMAP_MAYMOVE | MREMAP_FIXED, bytes) == MAP_FAILED) munmap(copy, length);
    }
  }
  if (WatchedFile >= 0) (void)fcntl(WatchedFile, F_SETLEASE, F_UNLCK);
  errno = savedErrno;
}

void WatchLeaseBreaks() {
  struct sigaction action = {};
  action.sa_handler = OnLeaseBreak;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  (void)sigaction(SIGIO, &action, nullptr);
}

void StopWatching() {
  WatchedBytes = nullptr;
  if (WatchedFile >= 0) close(WatchedFile);
  WatchedFile = -1;
}
}  // namespace

int PlatformOpenForReading(const std::string& name, PlatformFile* file) {
  int fd;
  do {
    fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  // A read lease fails with EAGAIN while another process has the file open
  // for writing, and keeps writers out while it is held. Where no lease can be
  // had (not the owner, a FIFO, a file system without leases) the file is read
  // without one.
  // Breaking the lease is announced with SIGIO, which would end this process.
  // A writer waits until the file is closed again, or until a mapping of it
  // has become a copy (OnLeaseBreak).
  WatchLeaseBreaks();
  if (fcntl(fd, F_SETLEASE, F_RDLCK) != 0 && errno == EAGAIN) {
    close(fd);
    return kPlatformErrorOpenForWriting;
  }
  *file = fd;
  return 0;
}

int64_t PlatformFileLength(PlatformFile file) {
  struct stat status;
  if (fstat(static_cast<int>(file), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return static_cast<int64_t>(status.st_size);
}

int PlatformRead(PlatformFile file, char* buffer, size_t capacity, size_t* count) {
  for (;;) {
    const ssize_t got = read(static_cast<int>(file), buffer, capacity);
    if (got >= 0) {
      *count = static_cast<size_t>(got);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

void PlatformClose(PlatformFile file) {
  // Closing the file's last descriptor ends its lease; a mapping keeps a
  // descriptor of its own (PlatformMapFile).
  close(static_cast<int>(file));
}

const char* PlatformMapFile(PlatformFile file, size_t length, void (*onLost)()) {
  // Mapped only under a read lease, which a descriptor of the mapping's own
  // holds until the text is given back: a writer that opens the file
  // meanwhile waits until the mapping has become a copy (OnLeaseBreak). A
  // file without a lease is read instead: a copy that no other process can
  // spoil.
  const int fd = static_cast<int>(file);
  if (length == 0 || fcntl(fd, F_GETLEASE) != F_RDLCK) return nullptr;
  struct sigaction action = {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGBUS, &action, nullptr) != 0) return nullptr;
  const int keeper = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (keeper < 0) return nullptr;
  // Populated at once: one call maps every page instead of a fault per page.
  void* bytes = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (bytes == MAP_FAILED) {
    close(keeper);
    return nullptr;
  }
  StopWatching();
  OnWatchedBytesLost = onLost;
  WatchedLength = length;
  WatchedFile = keeper;
  WatchedBytes = static_cast<const char*>(bytes);
  // A break that began before the mapping was watched was announced to no
  // one: the lease now reads as being given up.
  if (fcntl(keeper, F_GETLEASE) != F_RDLCK) OnLeaseBreak(SIGIO);
  return static_cast<const char*>(bytes);
}

void PlatformUnmapFile(const char* bytes, size_t length) {
  if (!bytes) return;
  if (bytes == WatchedBytes) StopWatching();
  munmap(const_cast<char*>(bytes), length);
}

namespace {
// The size of a transparent huge page on x86-64 Linux.
constexpr size_t kLargePage = 2 * 1024 * 1024;
}  // namespace

char* PlatformReserveText(size_t capacity, bool large) {
  // A large text is placed on huge-page boundaries so that the kernel can back
  // it with 2 MiB pages: a handful of page faults instead of thousands.
  const size_t alignment = large ? kLargePage : 0;
  void* block = mmap(nullptr, capacity + alignment, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return nullptr;
  char* text = static_cast<char*>(block);
  if (large) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    char* aligned = text + ((kLargePage - address % kLargePage) % kLargePage);
    // Only [aligned, aligned + capacity) is kept.
    if (aligned > text) munmap(text, static_cast<size_t>(aligned - text));
    const size_t tail = static_cast<size_t>(text + capacity + alignment - (aligned + capacity));
    if (tail > 0) munmap(aligned + capacity, tail);
    text = aligned;
    (void)madvise(text, capacity, MADV_HUGEPAGE);  // only a hint
  }
  return text;
}

void PlatformReleaseText(char* text, size_t capacity) {
  if (text) munmap(text, capacity);
}

std::string PlatformFullPath(const std::string& name) {
  std::string current(4096, '\0');
  while (getcwd(current.data(), current.size()) == nullptr) {
    if (errno != ERANGE) return FoldFullPath("/", name);
    current.resize(current.size() * 2);
  }
  current.resize(std::strlen(current.c_str()));
  return FoldFullPath(current, name);
}
