// The operating-system services quillo uses, behind one portable interface.
// Platform-posix.cc and Platform-win32.cc implement it side by side (CMake picks
// one); the tests link FakePlatform.cc instead. The halves only make the system
// call and hand back the raw result: every rule (how a report is laid out, how a
// system message is trimmed, how a path is folded) lives in portable code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Called first by main(): records argc/argv where the platform needs them and
// prepares the standard handles (POSIX also ignores SIGPIPE, so that writing to
// a closed pipe is a refused write instead of a silent death).
void PlatformStart(int argc, char** argv);

// The command line as the system hands it over. POSIX gives the words of argv
// after the program's own name (`words`); Windows gives one text, the
// program's own path included (`text`, with `isText` set), which the program
// splits by its own rules.
struct PlatformCommandLine {
  bool isText = false;
  std::string text;
  std::vector<std::string> words;
};
PlatformCommandLine PlatformGetCommandLine();

// The same command line in UTF-8, for a text read as UTF-8 (charset=utf8).
// Windows hands over its UTF-16 command line converted to UTF-8 (the ANSI
// code page of PlatformGetCommandLine cannot hold most characters, which it
// turns into "?"); its lead bytes are then none. A system whose command line
// is bytes already hands over the same as PlatformGetCommandLine.
PlatformCommandLine PlatformGetUtf8CommandLine();

// True for the lead byte of a two-byte character in the system's code page;
// false everywhere on a system without such code pages.
bool PlatformIsLeadByte(unsigned char c);

// Fills `table` so that entry i is the upper-case form of byte i.
void PlatformUpperCaseTable(unsigned char table[256]);

// True when standard output is an interactive console: then every output
// statement is passed on at once instead of being buffered.
bool PlatformStdoutIsConsole();

// Write all of `bytes` to standard output / standard error, untranslated.
// Return 0, or the system's error number when the write is refused.
// PlatformWriteStderr converts to the console's OEM code page where there is one.
int PlatformWriteStdout(std::string_view bytes);
int PlatformWriteStderr(std::string_view bytes);

// Error number that PlatformOpenForReading gives when another process holds the
// file open for writing and the system has no error number of its own for it.
inline constexpr int kPlatformErrorOpenForWriting = -2;

// Error number for a mapped file that another process cut short while it was
// being read (see PlatformMapFile).
inline constexpr int kPlatformErrorFileCutShort = -3;

// The system's own text for an error number, untrimmed.
std::string PlatformErrorText(int error);

// Ends the process with `code`. Does not flush anything: the caller does.
[[noreturn]] void PlatformExit(int code);

// What a directory search finds for a name: whether anything matches, whether
// the first match is a folder, and its size in bytes (-1 when unknown).
struct PlatformEntry {
  bool found = false;
  bool folder = false;
  int64_t size = -1;
};
PlatformEntry PlatformFindEntry(const std::string& name);

// True where names use backslashes as folder separators (Windows).
bool PlatformWantsBackslashes();

// An open input file.
using PlatformFile = intptr_t;

// Opens an existing file for reading while others may read but not write it,
// where the system can see and keep out writers (Windows' sharing modes,
// Linux's read leases); elsewhere a file open for writing opens all the same.
// Returns 0 and sets *file, or returns the system's error number.
int PlatformOpenForReading(const std::string& name, PlatformFile* file);

// Opens an existing file to be read as a stream, piece by piece to its end:
// refused as PlatformOpenForReading refuses it when another process holds it
// open for writing, but then nothing keeps writers out while it is read, so a
// writer that opens it later neither waits nor is refused (the file may then
// grow or shrink under the reads). Returns 0 and sets *file, or returns the
// system's error number.
int PlatformOpenForStreaming(const std::string& name, PlatformFile* file);

// The process's standard input, to be read with PlatformRead and closed with
// PlatformClose like an opened file.
PlatformFile PlatformStandardInput();

// Asks for the largest buffers the system gives a process for `input` and
// standard output where they are pipes: a pipeline then moves its bytes in
// fewer, larger reads and writes, and switches between its processes less
// often. Only a hint: nothing changes where the system has no such call or
// refuses it.
void PlatformWidenPipes(PlatformFile input);

// Length in bytes of the open file, measured now; -1 when unknown (a pipe).
int64_t PlatformFileLength(PlatformFile file);

// Reads up to `capacity` bytes into `buffer`. Returns 0 and sets *count
// (0 at end of file), or returns the system's error number.
int PlatformRead(PlatformFile file, char* buffer, size_t capacity, size_t* count);

void PlatformClose(PlatformFile file);

// The first `length` bytes of the open file, mapped read-only into memory
// without copying them; null where the platform does not map this file (it is
// then read). The mapping outlives the file's closing; a process that opens
// the file for writing meanwhile waits until the mapping has become a copy of
// its own, where the system can tell. Should another process still cut the
// file short while it is mapped, reading the lost bytes calls `onLost`, from
// wherever the program was, with nothing but writes and the exit safe to
// call; it must end the process.
const char* PlatformMapFile(PlatformFile file, size_t length, void (*onLost)());

// Copies `count` bytes of a mapping that PlatformMapFile gave, from `from` on,
// to `into`: the same bytes as copying them from the mapping, but read from
// the file where the system can do that while the mapping still guards it.
// The first touch of a mapping's pages costs from a tenth of a millisecond to
// several for 8 MiB, as the system happens to hold the file's pages; a read
// of a piece at a time into memory that stays in the cache costs the same
// however they are held.
void PlatformCopyMapped(const char* from, size_t count, char* into);

// Told that bytes [from, from + count) of a mapping that PlatformMapFile gave
// will be read where they lie: maps their pages in one call where the system
// can, instead of a fault every few pages. Only a hint.
void PlatformWillReadMapped(const char* from, size_t count);

// Gives back what PlatformMapFile gave, with the same length.
void PlatformUnmapFile(const char* bytes, size_t length);

// Memory for a text of up to `capacity` bytes: zero pages, taken from the
// system only where they are touched, so that reserving for the largest text
// costs nothing. `large` asks for the system's large pages where it has them
// (fewer page faults for a text of megabytes). Null when there is no memory.
char* PlatformReserveText(size_t capacity, bool large);

// Gives back what PlatformReserveText gave, with the same capacity.
void PlatformReleaseText(char* text, size_t capacity);

// `name` resolved against the current folder, as the system's full-path call
// does it (no check that it exists).
std::string PlatformFullPath(const std::string& name);
