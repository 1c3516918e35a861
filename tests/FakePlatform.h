// A platform half for tests: arguments, standard output and error, files and
// the process exit live in memory, and any of them can be made to fail.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fake {

// Thrown by PlatformExit, so a test can run the program and catch its end.
struct Exit {
  int code;
};

struct File {
  std::string content;
  bool folder = false;
  int64_t statSize = -1;      // size the directory search reports; -1: content's
  int64_t openLength = -2;    // length measured after the open; -2: content's
  int openError = 0;          // error number of the open, 0 to succeed
  int64_t readErrorAfter = -1;  // a read fails once this many bytes were read
  int readError = 5;            // EIO
  bool mappable = false;        // PlatformMapFile maps it (when whole) instead of declining
  size_t bytesRead = 0;         // read from it so far, through any handle
};

struct State {
  std::vector<std::string> arguments;
  std::string commandLineText;   // when set, handed over as one text to split
  std::string utf8CommandLineText;  // the same in UTF-8, where it differs (Windows' UTF-16 line)
  bool leadBytes = false;        // bytes 0x81-0x9F and 0xE0-0xFC lead two-byte characters
  bool console = false;
  bool backslashes = false;
  std::string out;               // what standard output received
  std::string err;               // what standard error received
  std::vector<size_t> writes;    // size of each standard-output write
  int refuseWrite = 0;           // the n-th standard-output write fails (1-based)
  int refuseError = 28;          // ENOSPC
  size_t readChunk = 1 << 20;    // most bytes one read delivers
  std::map<std::string, File> files;
  File standardInput;            // what PlatformStandardInput reads
  std::string currentFolder = "/work";
  int openFiles = 0;
  int mappings = 0;              // files PlatformMapFile mapped
  bool refuseTextMemory = false;  // PlatformReserveText finds no memory
};

// The state that the fake platform half reads and writes.
State& Platform();

// Resets the state and runs the program with `arguments`; returns its exit code.
int Run(const std::vector<std::string>& arguments);

// The same with `files` on the platform.
int Run(const std::vector<std::string>& arguments, const std::map<std::string, File>& files);

// The same with a command line that the platform hands over as one text (as
// Windows does), the program's own path included.
int RunCommandLineText(const std::string& text, bool leadBytes = false, const std::string& utf8Text = {});

}  // namespace fake
