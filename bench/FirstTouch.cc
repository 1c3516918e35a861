// What reading a file's bytes costs, by the ways quillo can take them: the
// first pass over a fresh mapping (the pass that maps each page), a second
// pass over it, a mapping populated in one call, and pread of 64 KiB pieces
// into one buffer that stays in the cache. How the file came into the page
// cache decides the first; the others hardly move with it.
//
//   first_touch FILE...     one line a file, times in ms, fastest of 5 tries
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

double Now() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Reads one byte of every 64, so that each cache line is fetched (through a
// volatile pointer, so that no read is dropped).
unsigned Sum(const volatile char* bytes, size_t size) {
  unsigned sum = 0;
  for (size_t i = 0; i < size; i += 64) sum += static_cast<unsigned char>(bytes[i]);
  return sum;
}

struct Times {
  double firstPass, secondPass, populated, pread;
};

Times Measure(int fd, size_t size, unsigned* sum) {
  Times t{};
  double start = Now();
  auto* mapped = static_cast<const char*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
  if (mapped == MAP_FAILED) return t;
  *sum += Sum(mapped, size);
  t.firstPass = Now() - start;
  start = Now();
  *sum += Sum(mapped, size);
  t.secondPass = Now() - start;
  munmap(const_cast<char*>(mapped), size);

  start = Now();
  mapped = static_cast<const char*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0));
  if (mapped == MAP_FAILED) return t;
  *sum += Sum(mapped, size);
  t.populated = Now() - start;
  munmap(const_cast<char*>(mapped), size);

  static char buffer[64 * 1024];
  start = Now();
  for (off_t at = 0;;) {
    const ssize_t got = pread(fd, buffer, sizeof buffer, at);
    if (got <= 0) break;
    *sum += Sum(buffer, static_cast<size_t>(got));
    at += got;
  }
  t.pread = Now() - start;
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: first_touch FILE...\n");
    return 2;
  }
  std::printf("| file | first pass over a mapping | second pass | populated mapping | pread 64 KiB |\n");
  std::printf("|---|---|---|---|---|\n");
  unsigned sum = 0;
  for (int i = 1; i < argc; ++i) {
    const int fd = open(argv[i], O_RDONLY);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0 || status.st_size == 0) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    std::vector<Times> tries;
    for (int k = 0; k < 5; ++k) tries.push_back(Measure(fd, static_cast<size_t>(status.st_size), &sum));
    close(fd);
    auto fastest = [&tries](double Times::*field) {
      double best = tries[0].*field;
      for (const Times& t : tries) best = std::min(best, t.*field);
      return best;
    };
    std::printf("| %s | %.2f ms | %.2f ms | %.2f ms | %.2f ms |\n", argv[i], fastest(&Times::firstPass),
                fastest(&Times::secondPass), fastest(&Times::populated), fastest(&Times::pread));
  }
  return 0;
}
