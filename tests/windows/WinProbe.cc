// Helper for the Windows-only end-to-end cases: things a Linux test driver
// cannot do to a Windows process, or cannot know about the running system.
//
//   WinProbe hold FILE    opens FILE for writing (others may read and write),
//                         prints "held", keeps it open until standard input ends
//   WinProbe errortext N  prints the system's text for error N, as it is
//   WinProbe codepages    prints the ANSI and OEM code pages: "1252 437"
//   WinProbe facts N...   all of that in one run, where each run is costly
//                         (under emulation): the code-page line, then the
//                         text of each error N, each text followed by a NUL
//   WinProbe crash        starts the platform layer, then dereferences null
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Platform.h"

namespace {

int Hold(const char* name) {
  const HANDLE file = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "cannot open %s: error %lu\n", name, GetLastError());
    return 2;
  }
  std::fputs("held\n", stdout);
  std::fflush(stdout);
  char buffer[64];
  DWORD got;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof(buffer), &got, nullptr) && got > 0) {
  }
  CloseHandle(file);
  return 0;
}

int ErrorText(const char* number) {
  char text[1024];
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      static_cast<DWORD>(std::strtoul(number, nullptr, 10)), 0, text,
                                      sizeof(text), nullptr);
  if (length == 0) return 2;
  DWORD written;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, length, &written, nullptr);
  return 0;
}

int CodePages() {
  std::printf("%u %u\n", GetACP(), GetOEMCP());
  std::fflush(stdout);
  return 0;
}

int Facts(int count, char** numbers) {
  CodePages();
  DWORD written;
  for (int i = 0; i < count; ++i) {
    if (ErrorText(numbers[i]) != 0) return 2;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "", 1, &written, nullptr);
  }
  return 0;
}

int Crash(int argc, char** argv) {
  PlatformStart(argc, argv);
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "hold") == 0) return Hold(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "errortext") == 0) return ErrorText(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "codepages") == 0) return CodePages();
  if (argc >= 2 && std::strcmp(argv[1], "facts") == 0) return Facts(argc - 2, argv + 2);
  if (argc == 2 && std::strcmp(argv[1], "crash") == 0) return Crash(argc, argv);
  std::fputs("usage: WinProbe hold FILE | errortext N | codepages | facts N... | crash\n", stderr);
  return 2;
}
