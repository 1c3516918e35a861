// The POSIX half of the platform layer.
//
// A few calls that only some systems have (Linux) are made where the build
// found them, each with a portable path beside it (cmake/PosixFeatures.cmake
// defines the QUILLO_HAVE_* macros):
// - read leases: an input file is mapped only under one, and a file that
//   another process holds open for writing is refused. Without them every
//   input file is read, and such a writer cannot be seen.
// - mremap with MREMAP_FIXED, to turn a mapping into a copy in place.
// - MADV_HUGEPAGE, MADV_POPULATE_READ and F_SETPIPE_SZ, hints that are
//   skipped where missing.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/FullPath.h"
#include "platform/Platform.h"

// Older BSDs and macOS before 10.11 name anonymous mappings MAP_ANON only.
#if !defined(MAP_ANONYMOUS) && defined(MAP_ANON)
#define MAP_ANONYMOUS MAP_ANON
#endif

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

PlatformCommandLine PlatformGetUtf8CommandLine() { return PlatformGetCommandLine(); }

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

#if QUILLO_HAVE_READ_LEASES
namespace {
// The mapping that a bus error may come from, and what to do then. Only the
// last mapping is watched: an earlier text is no longer read.
const char* volatile WatchedBytes = nullptr;
volatile size_t WatchedLength = 0;
void (*volatile OnWatchedBytesLost)() = nullptr;
// A second descriptor of the watched file, which keeps its read lease.
int WatchedFile = -1;
// Set once the lease has been given up: from then on the file may differ
// from the mapping, which alone holds the text.
volatile sig_atomic_t LeaseGivenUp = 0;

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

// Puts anonymous memory holding the same bytes in place of the mapping at
// `bytes`, so that the file no longer matters to it. Left as it was when there
// is no memory for the copy.
void TurnIntoCopy(char* bytes, size_t length) {
  void* copy = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (copy == MAP_FAILED) return;
  std::memcpy(copy, bytes, length);
#if QUILLO_HAVE_MREMAP_FIXED
  // The copy's pages are moved over the mapping: one copy, and the range is
  // never without pages.
  if (mremap(copy, length, length, MREMAP_MAYMOVE | MREMAP_FIXED, bytes) != MAP_FAILED) return;
#else
  // Fresh pages are put over the mapping and the bytes copied back: a second
  // copy, with calls that every POSIX system has.
  if (mmap(bytes, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
    std::memcpy(bytes, copy, length);
  }
#endif
  munmap(copy, length);
}

// A writer wants the mapped file: the mapping becomes a copy of its own, in
// place, before the lease goes, so the text stays as it was and the writer
// waits no longer than the copy takes. Should the copy fail, the lease goes
// all the same and a read of bytes the writer cuts off is a bus error.
void OnLeaseBreak(int) {
  const int savedErrno = errno;
  LeaseGivenUp = 1;
  char* bytes = const_cast<char*>(WatchedBytes);
  if (bytes && WatchedFile >= 0) TurnIntoCopy(bytes, WatchedLength);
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

// Takes a read lease on `fd`, which fails with EAGAIN while another process
// has the file open for writing, and keeps writers out while it is held.
// Returns kPlatformErrorOpenForWriting for such a file, else 0: where no lease
// can be had (not the owner, a FIFO, a file system without leases) the file
// is read without one.
int TakeReadLease(int fd) {
  // Breaking the lease is announced with SIGIO, which would end this process.
  // A writer waits until the file is closed again, or until a mapping of it
  // has become a copy (OnLeaseBreak).
  WatchLeaseBreaks();
  if (fcntl(fd, F_SETLEASE, F_RDLCK) != 0 && errno == EAGAIN) return kPlatformErrorOpenForWriting;
  return 0;
}

// PlatformMapFile where the file's read lease guards the mapping.
const char* MapUnderLease(int fd, size_t length, void (*onLost)()) {
  if (length == 0 || fcntl(fd, F_GETLEASE) != F_RDLCK) return nullptr;
  struct sigaction action = {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGBUS, &action, nullptr) != 0) return nullptr;
  const int keeper = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (keeper < 0) return nullptr;
  // Not populated: the text is read from the file (PlatformCopyMapped), and
  // the mapping's pages are touched only for what is not.
  void* bytes = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
  if (bytes == MAP_FAILED) {
    close(keeper);
    return nullptr;
  }
  StopWatching();
  OnWatchedBytesLost = onLost;
  WatchedLength = length;
  WatchedFile = keeper;
  LeaseGivenUp = 0;
  WatchedBytes = static_cast<const char*>(bytes);
  // A break that began before the mapping was watched was announced to no
  // one: the lease now reads as being given up.
  if (fcntl(keeper, F_GETLEASE) != F_RDLCK) OnLeaseBreak(SIGIO);
  return static_cast<const char*>(bytes);
}

// Reads `count` bytes of `fd` from `offset` on into `into`; false when the
// file ends first or cannot be read.
bool ReadWholeAt(int fd, char* into, size_t count, off_t offset) {
  while (count > 0) {
    const ssize_t got = pread(fd, into, count, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    into += got;
    count -= static_cast<size_t>(got);
    offset += got;
  }
  return true;
}
}  // namespace
#endif  // QUILLO_HAVE_READ_LEASES

int PlatformOpenForReading(const std::string& name, PlatformFile* file) {
  int fd;
  do {
    fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
#if QUILLO_HAVE_READ_LEASES
  if (const int error = TakeReadLease(fd)) {
    close(fd);
    return error;
  }
#else
  // Without read leases nothing tells whether another process has the file
  // open for writing: it is opened all the same.
#endif
  *file = fd;
  return 0;
}

int PlatformOpenForStreaming(const std::string& name, PlatformFile* file) {
  if (const int error = PlatformOpenForReading(name, file)) return error;
#if QUILLO_HAVE_READ_LEASES
  // The lease has told that no writer had the file. A stream is read with
  // plain reads, which a writer cannot turn into a fault, so the lease goes
  // now: a writer that opens the file during a long read need not wait.
  const int fd = static_cast<int>(*file);
  if (fcntl(fd, F_GETLEASE) == F_RDLCK) (void)fcntl(fd, F_SETLEASE, F_UNLCK);
#endif
  return 0;
}

PlatformFile PlatformStandardInput() { return STDIN_FILENO; }

#if QUILLO_HAVE_PIPE_SIZE
namespace {
// The most a process may ask for without privileges, unless the system says
// otherwise (/proc/sys/fs/pipe-max-size); sixteen times what a pipe on Linux
// has at first.
constexpr int kWidePipe = 1 << 20;

void WidenPipe(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
  if (fcntl(fd, F_GETPIPE_SZ) >= kWidePipe) return;
  (void)fcntl(fd, F_SETPIPE_SZ, kWidePipe);  // refused over a user's limit: only a hint
}
}  // namespace
#endif

void PlatformWidenPipes([[maybe_unused]] PlatformFile input) {
#if QUILLO_HAVE_PIPE_SIZE
  WidenPipe(static_cast<int>(input));
  WidenPipe(STDOUT_FILENO);
#endif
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
#if QUILLO_HAVE_READ_LEASES
  // Mapped only under a read lease, which a descriptor of the mapping's own
  // holds until the text is given back: a writer that opens the file
  // meanwhile waits until the mapping has become a copy (OnLeaseBreak). A
  // file without a lease is read instead: a copy that no other process can
  // spoil.
  return MapUnderLease(static_cast<int>(file), length, onLost);
#else
  // Without a lease nothing would keep another process from changing or
  // cutting short the file under the mapping: every file is read instead.
  (void)file, (void)length, (void)onLost;
  return nullptr;
#endif
}

void PlatformCopyMapped(const char* from, size_t count, char* into) {
#if QUILLO_HAVE_READ_LEASES
  // While the lease is held no writer can have the file, so its bytes are the
  // mapping's. Once a break is announced the mapping becomes a copy before
  // the lease goes (OnLeaseBreak), and only the mapping is read; the flag is
  // looked at again after the read, since the break may come while it runs.
  const char* bytes = WatchedBytes;
  const size_t length = WatchedLength;
  if (bytes && from >= bytes && count <= length && static_cast<size_t>(from - bytes) <= length - count &&
      !LeaseGivenUp && ReadWholeAt(WatchedFile, into, count, static_cast<off_t>(from - bytes))) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (!LeaseGivenUp) return;
  }
#endif
  std::memcpy(into, from, count);
}

void PlatformWillReadMapped([[maybe_unused]] const char* from, [[maybe_unused]] size_t count) {
#if QUILLO_HAVE_MADV_POPULATE_READ
  // From the start of the page that holds `from`. A failure (a system that
  // has the name but not the call, a file cut short) is left to the reads
  // themselves: populating raises no bus error.
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = reinterpret_cast<uintptr_t>(from) & ~(page - 1);
  (void)madvise(reinterpret_cast<void*>(begin), reinterpret_cast<uintptr_t>(from) + count - begin, MADV_POPULATE_READ);
#endif
}

void PlatformUnmapFile(const char* bytes, size_t length) {
  if (!bytes) return;
#if QUILLO_HAVE_READ_LEASES
  if (bytes == WatchedBytes) StopWatching();
#endif
  munmap(const_cast<char*>(bytes), length);
}

namespace {
// Zero pages, taken from the system only where they are touched; null when
// there is no memory.
char* ZeroPages(size_t length) {
  void* block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : static_cast<char*>(block);
}

#if QUILLO_HAVE_MADV_HUGEPAGE
// The size of a transparent huge page on x86-64 Linux.
constexpr size_t kLargePage = 2 * 1024 * 1024;

// Zero pages on huge-page boundaries, so that the kernel can back them with
// 2 MiB pages: a handful of page faults instead of thousands.
char* ZeroHugePages(size_t capacity) {
  char* block = ZeroPages(capacity + kLargePage);
  if (!block) return nullptr;
  const uintptr_t address = reinterpret_cast<uintptr_t>(block);
  char* aligned = block + ((kLargePage - address % kLargePage) % kLargePage);
  // Only the pages of [aligned, aligned + capacity) are kept. munmap takes
  // whole pages only: the tail starts at the first page past the text.
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  char* end = aligned + (capacity + page - 1) / page * page;
  if (aligned > block) munmap(block, static_cast<size_t>(aligned - block));
  if (block + capacity + kLargePage > end) munmap(end, static_cast<size_t>(block + capacity + kLargePage - end));
  (void)madvise(aligned, capacity, MADV_HUGEPAGE);  // only a hint
  return aligned;
}
#endif
}  // namespace

char* PlatformReserveText(size_t capacity, bool large) {
#if QUILLO_HAVE_MADV_HUGEPAGE
  if (large) return ZeroHugePages(capacity);
#endif
  // Without huge pages to ask for, a large text takes the pages any text takes.
  (void)large;
  return ZeroPages(capacity);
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
