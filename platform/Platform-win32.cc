// The Win32 half of the platform layer: byte-oriented "A" calls on the
// process's standard handles, no C run-time streams, so nothing is translated
// on the way out.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "SrcLib/uLib/Failure.h"
#include "platform/Platform.h"

namespace {
HANDLE StdoutHandle = INVALID_HANDLE_VALUE;
HANDLE StderrHandle = INVALID_HANDLE_VALUE;

// A console takes a single WriteFile of tens of kilobytes badly on older
// systems (it fails with ERROR_NOT_ENOUGH_MEMORY), so character devices get
// the bytes in pieces of this size.
constexpr DWORD kCharDeviceChunk = 16 * 1024;

// A pipe, named or anonymous: not a socket, which GetFileType also calls a
// pipe but which ends with a read of no bytes.
bool IsPipe(HANDLE handle) { return GetNamedPipeInfo(handle, nullptr, nullptr, nullptr, nullptr) != 0; }

// A parent may hand over its end of a pipe in non-blocking mode: a full pipe
// then takes fewer bytes than offered, or none, and the write still succeeds;
// an empty one fails a read with ERROR_NO_DATA.
bool IsNonBlockingPipe(HANDLE handle) {
  DWORD state = 0;
  return GetFileType(handle) == FILE_TYPE_PIPE &&
         GetNamedPipeHandleStateA(handle, &state, nullptr, nullptr, nullptr, nullptr, 0) &&
         (state & PIPE_NOWAIT) != 0;
}

int WriteAll(HANDLE handle, std::string_view bytes) {
  const DWORD chunk = GetFileType(handle) == FILE_TYPE_CHAR ? kCharDeviceChunk : 0x40000000;
  while (!bytes.empty()) {
    const DWORD size = static_cast<DWORD>(std::min<size_t>(bytes.size(), chunk));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), size, &written, nullptr)) return static_cast<int>(GetLastError());
    if (written == 0) {
      // A full non-blocking pipe: wait for its reader. Any other write that
      // succeeds without taking a byte would loop for ever.
      if (!IsNonBlockingPipe(handle)) return ERROR_WRITE_FAULT;
      Sleep(1);
      continue;
    }
    bytes.remove_prefix(written);
  }
  return 0;
}

// A fault in the program (an access violation, a stack overflow) would
// otherwise end the process with the exception code as its exit code, or put
// up the system's crash dialog: report it as an unforeseen failure instead.
LONG WINAPI ReportUnhandledException(EXCEPTION_POINTERS* exception) {
  // Built without allocating: the heap may be what broke.
  static char message[64];
  const EXCEPTION_RECORD* record = exception->ExceptionRecord;
  char* at = message;
  auto put = [&](const char* piece) {
    while (*piece && at < message + sizeof(message) - 1) *at++ = *piece++;
  };
  auto putHex = [&](uintptr_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0 && at < message + sizeof(message) - 1; shift -= 4) {
      *at++ = "0123456789ABCDEF"[(value >> shift) & 0xF];
    }
  };
  put("Exception ");
  putHex(record->ExceptionCode, 8);
  put(" at address ");
  putHex(reinterpret_cast<uintptr_t>(record->ExceptionAddress), static_cast<int>(sizeof(void*)) * 2);
  *at = '\0';
  FailUnforeseen(kFailureOther, message);
}
}  // namespace

void PlatformStart(int, char**) {
  // No "insert a disk" or crash dialogs: every failure is a report and an exit code.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(ReportUnhandledException);
  StdoutHandle = GetStdHandle(STD_OUTPUT_HANDLE);
  StderrHandle = GetStdHandle(STD_ERROR_HANDLE);
}

PlatformCommandLine PlatformGetCommandLine() {
  PlatformCommandLine line;
  line.isText = true;
  if (const char* text = GetCommandLineA()) line.text = text;
  return line;
}

PlatformCommandLine PlatformGetUtf8CommandLine() {
  PlatformCommandLine line;
  line.isText = true;
  const wchar_t* wide = GetCommandLineW();
  if (wide == nullptr || *wide == L'\0') return line;
  // A lone surrogate, which no UTF-8 holds, becomes U+FFFD.
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return line;
  line.text.resize(static_cast<size_t>(length));
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, line.text.data(), length, nullptr, nullptr);
  line.text.resize(static_cast<size_t>(length - 1));  // without the terminator
  return line;
}

bool PlatformIsLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != 0; }

void PlatformUpperCaseTable(unsigned char table[256]) {
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
  CharUpperBuffA(reinterpret_cast<char*>(table), 256);
}

bool PlatformStdoutIsConsole() { return GetFileType(StdoutHandle) == FILE_TYPE_CHAR; }

int PlatformWriteStdout(std::string_view bytes) { return WriteAll(StdoutHandle, bytes); }

int PlatformWriteStderr(std::string_view bytes) {
  std::string oem(bytes);
  if (!oem.empty()) CharToOemBuffA(oem.data(), oem.data(), static_cast<DWORD>(oem.size()));
  return WriteAll(StderrHandle, oem);
}

std::string PlatformErrorText(int error) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(error), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  if (length == 0 || !text) {
    std::string unknown = "System error ";
    unknown += std::to_string(error);
    return unknown;
  }
  std::string result(text, length);
  LocalFree(text);
  return result;
}

void PlatformExit(int code) { ExitProcess(static_cast<UINT>(code)); }

PlatformEntry PlatformFindEntry(const std::string& name) {
  PlatformEntry entry;
  // The search would match wildcards, but the open takes a name literally and
  // can never open what they matched: such a name names no file.
  if (name.find_first_of("*?<>") != std::string::npos) return entry;
  WIN32_FIND_DATAA data;
  const HANDLE search = FindFirstFileA(name.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return entry;
  FindClose(search);
  entry.found = true;
  entry.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry.size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  return entry;
}

bool PlatformWantsBackslashes() { return true; }

int PlatformOpenForReading(const std::string& name, PlatformFile* file) {
  const HANDLE handle = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  *file = reinterpret_cast<PlatformFile>(handle);
  return 0;
}

int PlatformOpenForStreaming(const std::string& name, PlatformFile* file) {
  // The first open shares reading only, so it fails as PlatformOpenForReading
  // does while another handle writes the file. The handle that is kept shares
  // everything: a writer that comes later is let in at once. While the first
  // handle is open nobody can rename, delete or write the file (it does not
  // share deleting), so the second open by name finds the same file.
  // (ReOpenFile would do without the name, but it needs Windows Vista, and
  // some Wine releases have had it only as a stub.)
  PlatformFile guard = 0;
  if (const int error = PlatformOpenForReading(name, &guard)) return error;
  const HANDLE handle = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  const DWORD error = handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  PlatformClose(guard);
  if (error) return static_cast<int>(error);
  *file = reinterpret_cast<PlatformFile>(handle);
  return 0;
}

PlatformFile PlatformStandardInput() { return reinterpret_cast<PlatformFile>(GetStdHandle(STD_INPUT_HANDLE)); }

// A pipe's buffer is fixed when the pipe is made, by whoever made it.
void PlatformWidenPipes(PlatformFile) {}

int64_t PlatformFileLength(PlatformFile file) {
  const HANDLE handle = reinterpret_cast<HANDLE>(file);
  LARGE_INTEGER size;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) return -1;
  return size.QuadPart;
}

int PlatformRead(PlatformFile file, char* buffer, size_t capacity, size_t* count) {
  const HANDLE handle = reinterpret_cast<HANDLE>(file);
  DWORD size = static_cast<DWORD>(std::min<size_t>(capacity, 0x40000000));
  // A console takes large reads as badly as large writes (see kCharDeviceChunk).
  if (size > kCharDeviceChunk && GetFileType(handle) == FILE_TYPE_CHAR) size = kCharDeviceChunk;
  for (;;) {
    DWORD got = 0;
    if (ReadFile(handle, buffer, size, &got, nullptr)) {
      // A writer's write of no bytes (in message mode, an empty message)
      // reaches a pipe's reader as a read of none: a pipe ends only when its
      // writers have gone.
      if (got == 0 && size > 0 && IsPipe(handle)) continue;
    } else {
      const DWORD error = GetLastError();
      if (error == ERROR_NO_DATA && IsNonBlockingPipe(handle)) {
        Sleep(1);  // an empty pipe in non-blocking mode: wait for its writer
        continue;
      }
      // A pipe whose writers have gone is at its end. A pipe in message mode
      // gives a message longer than the buffer in parts, each but the last
      // with ERROR_MORE_DATA.
      if (error == ERROR_BROKEN_PIPE) {
        got = 0;
      } else if (error != ERROR_MORE_DATA) {
        return static_cast<int>(error);
      }
    }
    *count = got;
    return 0;
  }
}

void PlatformClose(PlatformFile file) { CloseHandle(reinterpret_cast<HANDLE>(file)); }

// Not mapped: the file is read. A mapped view that fails to page in raises an
// exception where the POSIX half gets a signal, and this build has no handler
// for it.
const char* PlatformMapFile(PlatformFile, size_t, void (*)()) { return nullptr; }

// Nothing is mapped here (PlatformMapFile): never called with a mapping.
void PlatformCopyMapped(const char* from, size_t count, char* into) { std::memcpy(into, from, count); }
void PlatformWillReadMapped(const char*, size_t) {}

void PlatformUnmapFile(const char*, size_t) {}

char* PlatformReserveText(size_t capacity, bool) {
  // Committed pages are zero-filled on first touch; untouched ones cost no RAM.
  return static_cast<char*>(VirtualAlloc(nullptr, capacity, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

void PlatformReleaseText(char* text, size_t) {
  if (text) VirtualFree(text, 0, MEM_RELEASE);
}

std::string PlatformFullPath(const std::string& name) {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetFullPathNameA(name.c_str(), static_cast<DWORD>(path.size()), path.data(), nullptr);
    if (length == 0) return name;
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);  // the size needed, terminator included
  }
}
