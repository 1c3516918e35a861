#include "tests/FakePlatform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/Driver.h"
#include "platform/FullPath.h"
#include "platform/Platform.h"

namespace fake {

State& Platform() {
  static State state;
  return state;
}

namespace {
int RunProgram() {
  try {
    RunQuillo();
  } catch (const Exit& exit) {
    return exit.code;
  }
}
}  // namespace

int Run(const std::vector<std::string>& arguments) {
  Platform() = State();
  Platform().arguments = arguments;
  return RunProgram();
}

int Run(const std::vector<std::string>& arguments, const std::map<std::string, File>& files) {
  Platform() = State();
  Platform().arguments = arguments;
  Platform().files = files;
  return RunProgram();
}

int RunCommandLineText(const std::string& text, bool leadBytes, const std::string& utf8Text) {
  Platform() = State();
  Platform().commandLineText = text;
  Platform().utf8CommandLineText = utf8Text.empty() ? text : utf8Text;
  Platform().leadBytes = leadBytes;
  return RunProgram();
}

namespace {
struct OpenFile {
  File* file;
  size_t offset = 0;
};
}  // namespace

}  // namespace fake

using fake::Platform;

void PlatformStart(int, char**) {}

PlatformCommandLine PlatformGetCommandLine() {
  PlatformCommandLine line;
  line.isText = !Platform().commandLineText.empty();
  line.text = Platform().commandLineText;
  line.words = Platform().arguments;
  return line;
}

PlatformCommandLine PlatformGetUtf8CommandLine() {
  PlatformCommandLine line = PlatformGetCommandLine();
  if (line.isText) line.text = Platform().utf8CommandLineText;
  return line;
}

bool PlatformIsLeadByte(unsigned char c) {
  return Platform().leadBytes && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC));
}

void PlatformUpperCaseTable(unsigned char table[256]) {
  for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<unsigned char>(c - 32);
}

bool PlatformStdoutIsConsole() { return Platform().console; }

int PlatformWriteStdout(std::string_view bytes) {
  auto& state = Platform();
  state.writes.push_back(bytes.size());
  if (static_cast<int>(state.writes.size()) == state.refuseWrite) return state.refuseError;
  state.out.append(bytes);
  return 0;
}

int PlatformWriteStderr(std::string_view bytes) {
  Platform().err.append(bytes);
  return 0;
}

std::string PlatformErrorText(int error) {
  if (error == kPlatformErrorOpenForWriting) return "Open for writing elsewhere";
  if (error == kPlatformErrorFileCutShort) return "Cut short elsewhere";
  return "System text " + std::to_string(error) + ". \r\n";
}

void PlatformExit(int code) { throw fake::Exit{code}; }

PlatformEntry PlatformFindEntry(const std::string& name) {
  PlatformEntry entry;
  auto found = Platform().files.find(name);
  if (found == Platform().files.end()) return entry;
  const fake::File& file = found->second;
  entry.found = true;
  entry.folder = file.folder;
  entry.size = file.statSize >= 0 ? file.statSize : static_cast<int64_t>(file.content.size());
  return entry;
}

bool PlatformWantsBackslashes() { return Platform().backslashes; }

int PlatformOpenForReading(const std::string& name, PlatformFile* file) {
  auto found = Platform().files.find(name);
  if (found == Platform().files.end()) return 2;  // ENOENT
  if (found->second.openError) return found->second.openError;
  *file = reinterpret_cast<PlatformFile>(new fake::OpenFile{&found->second});
  ++Platform().openFiles;
  return 0;
}

int PlatformOpenForStreaming(const std::string& name, PlatformFile* file) {
  return PlatformOpenForReading(name, file);
}

PlatformFile PlatformStandardInput() {
  ++Platform().openFiles;
  return reinterpret_cast<PlatformFile>(new fake::OpenFile{&Platform().standardInput});
}

void PlatformWidenPipes(PlatformFile) {}

int64_t PlatformFileLength(PlatformFile file) {
  const fake::File& f = *reinterpret_cast<fake::OpenFile*>(file)->file;
  return f.openLength != -2 ? f.openLength : static_cast<int64_t>(f.content.size());
}

int PlatformRead(PlatformFile file, char* buffer, size_t capacity, size_t* count) {
  auto* open = reinterpret_cast<fake::OpenFile*>(file);
  fake::File& f = *open->file;
  if (f.readErrorAfter >= 0 && open->offset >= static_cast<size_t>(f.readErrorAfter)) return f.readError;
  size_t n = std::min({capacity, Platform().readChunk, f.content.size() - open->offset});
  if (f.readErrorAfter >= 0) n = std::min(n, static_cast<size_t>(f.readErrorAfter) - open->offset);
  std::memcpy(buffer, f.content.data() + open->offset, n);
  open->offset += n;
  f.bytesRead += n;
  *count = n;
  return 0;
}

void PlatformClose(PlatformFile file) {
  delete reinterpret_cast<fake::OpenFile*>(file);
  --Platform().openFiles;
}

const char* PlatformMapFile(PlatformFile file, size_t length, void (*)()) {
  const fake::File& f = *reinterpret_cast<fake::OpenFile*>(file)->file;
  if (!f.mappable || length == 0 || length > f.content.size()) return nullptr;
  char* bytes = new char[length];
  std::memcpy(bytes, f.content.data(), length);
  ++fake::Platform().mappings;
  return bytes;
}

void PlatformCopyMapped(const char* from, size_t count, char* into) { std::memcpy(into, from, count); }
void PlatformWillReadMapped(const char*, size_t) {}

void PlatformUnmapFile(const char* bytes, size_t) { delete[] bytes; }

char* PlatformReserveText(size_t capacity, bool) {
  if (Platform().refuseTextMemory) return nullptr;
  return static_cast<char*>(std::calloc(capacity, 1));
}

void PlatformReleaseText(char* text, size_t) { std::free(text); }

std::string PlatformFullPath(const std::string& name) { return FoldFullPath(Platform().currentFolder, name); }
