// Faults injected through the fake platform half and the allocator: refused
// writes at every write of a run, exhausted memory at every allocation of a
// run that loads a file, and files that change between the checks and the
// read. Every run must end as laid down: exit code 1, the report on standard
// error, nothing written after the failure, and every byte written before it
// equal to what a run without the fault writes (which in turn equals the
// simple reference implementation's output).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "app/Driver.h"
#include "app/InputFile.h"
#include "encoder/quillo.h"
#include "tests/FakePlatform.h"
#include "tests/oracle/Oracle.h"

// --- An allocator that can be made to fail ------------------------------------

namespace {
// Allocations counted while armed; the one numbered FailAt (from 0) fails, and
// with FailForever every one after it as well.
bool Armed = false;
long Allocations = 0;
long FailAt = -1;
bool FailForever = false;

void* Allocate(std::size_t size) {
  if (Armed) {
    const long number = Allocations++;
    if (number == FailAt || (FailForever && FailAt >= 0 && number > FailAt)) throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// The encoder asks without exceptions: the same allocator, failing as null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

const std::string kWriteReport = "Write error\r\nSystem text 28.\r\n\r\n";
const std::string kMemoryReport = "Out of memory\r\nOut of memory.\r\n\r\n";

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
  std::vector<size_t> writes;
};

// Runs the program on the fake platform, prepared by `setUp`.
Outcome RunWith(const std::vector<std::string>& arguments, const std::function<void(fake::State&)>& setUp) {
  fake::State& platform = fake::Platform();
  platform = fake::State();
  platform.arguments = arguments;
  setUp(platform);
  Outcome outcome;
  try {
    RunQuillo();
    ADD_FAILURE() << "RunQuillo returned";
  } catch (const fake::Exit& exit) {
    outcome.code = exit.code;
  }
  Armed = false;  // the program has ended; what follows is the test's own
  outcome.out = platform.out;
  outcome.err = platform.err;
  outcome.writes = platform.writes;
  return outcome;
}

fake::File WithContent(std::string content) {
  fake::File file;
  file.content = std::move(content);
  return file;
}

// A text that uses every escape form, rejected escapes and ISO-8859-1 bytes,
// repeated until it is `size` bytes long.
std::string EscapeRichText(size_t size) {
  const std::string pattern =
      "caf\xE9 \\u263A-\\u{41}\\x[5D0]U+{1F600}&#x5408;&#21512;&# 65; \\u{41 &#38 U+{200000} \xFF\x80 plain text ";
  std::string text;
  while (text.size() < size) text += pattern;
  text.resize(size);
  return text;
}

// --- Refused writes -------------------------------------------------------------

struct WriteScenario {
  const char* what;
  std::vector<std::string> arguments;
  bool console;
  std::string file;  // content of "in.txt"
};

// Every write of the run is refused in turn: the first, each one in the
// middle, and the last one (the write-out at the end of the run).
TEST(FaultInjection, RefusedWriteAtEveryWriteOfTheRun) {
  const std::string text = EscapeRichText(150000);
  const std::string fileText = EscapeRichText(90000) + "\n\r\nlast line";
  const WriteScenario scenarios[] = {
      {"argument, raw", {text}, false, ""},
      {"argument, hex", {"-h", text}, false, ""},
      {"argument, raw, console", {text}, true, ""},
      {"file, raw", {"@in.txt"}, false, fileText},
      {"file, hex, console", {"--hex", "@in.txt"}, true, fileText},
      {"short text: only the final write-out", {"abc"}, false, ""},
      {"help text, console", {}, true, ""},
      {"help text, buffered", {}, false, ""},
      {"error report, console", {"@missing"}, true, ""},
      {"error report, buffered", {"@missing"}, false, ""},
  };
  for (const WriteScenario& s : scenarios) {
    auto setUp = [&](fake::State& p) {
      p.console = s.console;
      if (!s.file.empty()) p.files["in.txt"] = WithContent(s.file);
    };
    const Outcome clean = RunWith(s.arguments, setUp);
    ASSERT_FALSE(clean.writes.empty()) << s.what;
    EXPECT_EQ(clean.err, "") << s.what;
    if (s.arguments.empty() || s.arguments.back() == "@missing") {
      EXPECT_EQ(clean.code, s.arguments.empty() ? 0 : 1) << s.what;
    } else {
      // The run without a fault writes exactly what the reference encodes.
      const bool hex = s.arguments.size() > 1;
      const std::string input = s.file.empty() ? s.arguments.back() : oracle::LoadedText(s.file);
      EXPECT_EQ(clean.code, 0) << s.what;
      EXPECT_TRUE(clean.out == oracle::EncodeInput(input, hex, true)) << s.what;
    }

    for (size_t refused = 1; refused <= clean.writes.size(); ++refused) {
      const Outcome outcome = RunWith(s.arguments, [&](fake::State& p) {
        setUp(p);
        p.refuseWrite = static_cast<int>(refused);
      });
      size_t before = 0;
      for (size_t i = 0; i + 1 < refused; ++i) before += clean.writes[i];
      EXPECT_EQ(outcome.code, 1) << s.what << ", write " << refused;
      EXPECT_EQ(outcome.writes.size(), refused) << s.what << ", nothing after write " << refused;
      EXPECT_TRUE(outcome.out == clean.out.substr(0, before)) << s.what << ", write " << refused;
      EXPECT_EQ(outcome.err, kWriteReport) << s.what << ", write " << refused;
    }
  }
}

// --- Exhausted memory -----------------------------------------------------------

// Runs with allocation number `failAt` failing (and every later one with
// `forever`); the allocator is armed only while the program runs.
Outcome RunWithFailingAllocation(const std::vector<std::string>& arguments, const fake::File& file, long failAt,
                                 bool forever) {
  // The fake's own buffers get their room first, so that only the program's
  // allocations can fail.
  return RunWith(arguments, [&](fake::State& p) {
    p.files["input-file-with-a-long-name.txt"] = file;
    p.out.reserve(1 << 20);
    p.err.reserve(1 << 10);
    p.writes.reserve(64);
    Allocations = 0;
    FailAt = failAt;
    FailForever = forever;
    Armed = true;
  });
}

TEST(FaultInjection, OutOfMemoryAtEveryAllocationWhileLoadingAndEncoding) {
  const std::string name = "input-file-with-a-long-name.txt";
  const std::vector<std::string> arguments = {"--hex", "@" + name};
  const fake::File file = WithContent(EscapeRichText(3000) + "\r\nend");
  const std::string expected = oracle::EncodeInput(oracle::LoadedText(file.content), true, true);

  const Outcome clean = RunWithFailingAllocation(arguments, file, -1, false);
  const long allocations = Allocations;
  ASSERT_EQ(clean.code, 0);
  ASSERT_TRUE(clean.out == expected);
  ASSERT_GT(allocations, 0);

  for (bool forever : {false, true}) {
    for (long failAt = 0; failAt < allocations; ++failAt) {
      Outcome outcome;
      try {
        outcome = RunWithFailingAllocation(arguments, file, failAt, forever);
      } catch (const std::bad_alloc&) {
        Armed = false;
        ADD_FAILURE() << "bad_alloc escaped the program at allocation " << failAt;
        continue;
      }
      const std::string where = "allocation " + std::to_string(failAt) + (forever ? " and later" : " alone");
      if (outcome.code == 0) {
        // The failure was absorbed: the output must be whole.
        EXPECT_TRUE(outcome.out == expected) << where;
        EXPECT_EQ(outcome.err, "") << where;
        continue;
      }
      EXPECT_EQ(outcome.code, 1) << where;
      if (outcome.err.empty()) {
        // A size that cannot be found (the search ran out of memory) is
        // refused like a file that is too large.
        EXPECT_EQ(outcome.out, "quillo v1.0\r\nEncode unicode code points from command line\r\n"
                               "Syntax: quillo [options] \"string\"  (more help -?)\r\nERROR!\r\n"
                               "Filesize to large? (" + name + ")")
            << where;
      } else {
        EXPECT_EQ(outcome.err, kMemoryReport) << where;
        EXPECT_TRUE(expected.compare(0, outcome.out.size(), outcome.out) == 0)
            << where << ": the output before the failure is not a prefix of the whole output";
      }
    }
  }
}

// The C interface when memory runs out at each of its allocations in turn
// (the pair joiner's, the line walk's buffers, the stream's state, the map's
// joined text): every call returns its error value, writes nothing and lets no
// exception out; with memory, the same calls give the whole output.
TEST(FaultInjection, TheCInterfaceAtEveryAllocation) {
  const std::string text = EscapeRichText(200) + "\r\n\\ud83d\\ude00";
  const unsigned options = QUILLO_FILE_LINES | QUILLO_JOIN_SURROGATES | QUILLO_HEX;
  const std::string expected = oracle::EncodeInput(oracle::LoadedText(text), true, true, true);
  // Nothing in the test allocates while the allocator is armed: the output
  // and the loaded text have their room beforehand.
  const std::string loaded = oracle::LoadedText(text);
  std::string written, into(expected.size(), '\0');
  written.reserve(2 * expected.size());
  std::vector<char> buffer(QUILLO_MIN_BUFFER);
  auto run = [&](int call, long failAt) {
    written.clear();
    quillo_output out{buffer.data(), buffer.size(), 0,
                      [](void* context, const char* bytes, size_t count) {
                        static_cast<std::string*>(context)->append(bytes, count);
                      },
                      &written};
    quillo_escape escapes[1];
    size_t length = 0;
    bool whole = false;
    Allocations = 0;
    FailAt = failAt;
    Armed = true;
    if (call == 0) {
      whole = quillo_encode_to(text.data(), text.size(), options, &out, nullptr) == 0;
    } else if (call == 1) {
      length = quillo_encode(text.data(), text.size(), options, into.data(), into.size());
      whole = length != static_cast<size_t>(-1);
    } else if (call == 2) {
      quillo_stream* stream = quillo_stream_start(QUILLO_JOIN_SURROGATES | QUILLO_HEX, &out);
      whole = stream != nullptr;
      if (whole) {
        quillo_stream_piece(stream, loaded.data(), loaded.size());
        quillo_stream_end(stream);
      }
    } else {
      length = quillo_escapes(text.data(), text.size(), options, escapes, 1);
      whole = length != static_cast<size_t>(-1);
    }
    Armed = false;
    if (call == 1 && whole) written.assign(into, 0, length);
    if (call == 3 && whole) written = expected;  // the map itself is the map tests' to check
    EXPECT_TRUE(written == (whole ? expected : "")) << "call " << call << ", allocation " << failAt;
    return whole;
  };
  for (int call = 0; call < 4; ++call) {
    ASSERT_TRUE(run(call, -1)) << "call " << call;
    const long allocations = Allocations;
    EXPECT_GT(allocations, 0) << "call " << call;
    for (long failAt = 0; failAt < allocations; ++failAt) EXPECT_FALSE(run(call, failAt)) << "call " << call;
  }
}

// The memory for the loaded text itself comes from the platform: when it has
// none, the run ends before anything is read or written, in every mode.
TEST(FaultInjection, NoMemoryForTheLoadedText) {
  const std::vector<std::string> argumentLists[] = {
      {"@in.txt"}, {"-h", "@in.txt"}, {"earlier", "@in.txt", "later"}, {"-q", "@in.txt"}};
  for (const auto& arguments : argumentLists) {
    for (bool console : {false, true}) {
      const Outcome outcome = RunWith(arguments, [&](fake::State& p) {
        p.files["in.txt"] = WithContent(EscapeRichText(5000));
        p.console = console;
        p.refuseTextMemory = true;
      });
      EXPECT_EQ(outcome.code, 1) << arguments.size() << " arguments, console " << console;
      EXPECT_EQ(outcome.out, "") << arguments.size() << " arguments, console " << console;
      EXPECT_EQ(outcome.err, kMemoryReport) << arguments.size() << " arguments, console " << console;
      EXPECT_EQ(fake::Platform().openFiles, 0) << "the file is closed before the run ends";
    }
  }
}

// --- Files that change under the loader -------------------------------------------

TEST(FaultInjection, FileThatGrowsOrShrinksAfterTheSizeTest) {
  const size_t limit = kMaxInputFileSize;
  const struct {
    const char* what;
    size_t size;          // bytes the file holds when it is read
    int64_t statSize;     // size the checks saw
    int64_t openLength;   // length measured after the open (-2: the real one, -1: unknown)
    size_t readChunk;
  } cases[] = {
      {"grew to the limit", limit, 100, -2, 1 << 20},
      {"grew one byte past the limit", limit + 1, 100, -2, 1 << 20},
      {"grew past the limit, length measured before", limit + 1, 100, 100, 1 << 20},
      {"grew past the limit, length unknown", limit + 1, 100, -1, 65536},
      {"grew to twice the limit, small reads", 2 * limit, 100, 100, 4096},
      {"shrank to nothing", 0, 5000, 5000, 1 << 20},
      {"shrank to one byte", 1, 5000, -2, 1 << 20},
      {"shrank to 3000 bytes, length measured before", 3000, 5000, 5000, 7},
  };
  for (const auto& c : cases) {
    fake::File file = WithContent(EscapeRichText(c.size));
    file.statSize = c.statSize;
    file.openLength = c.openLength;
    const Outcome outcome = RunWith({"-q", "@f"}, [&](fake::State& p) {
      p.files["f"] = file;
      p.readChunk = c.readChunk;
    });
    EXPECT_EQ(outcome.err, "") << c.what;
    if (c.size > limit) {
      EXPECT_EQ(outcome.code, 1) << c.what;
      EXPECT_EQ(outcome.out, "ERROR!\r\nFilesize to large? (f)") << c.what;
    } else {
      // The text is what the file holds when it is read, nothing more.
      EXPECT_EQ(outcome.code, 0) << c.what;
      EXPECT_TRUE(outcome.out == oracle::EncodeInput(oracle::LoadedText(file.content), false, true)) << c.what;
    }
  }
}

TEST(FaultInjection, ReadErrorAnywhereInTheFile) {
  const size_t size = 200000;
  const fake::File healthy = WithContent(EscapeRichText(size));
  const std::string report = "File read error\r\nCannot read file \"/work/in.txt\". System text 5.\r\n\r\n";
  for (size_t chunk : {size_t{1} << 20, size_t{65536}, size_t{4096}}) {
    for (size_t after : {size_t{0}, size_t{1}, chunk - 1, chunk, chunk + 1, size / 2, size - 1, size}) {
      if (after > size) continue;
      fake::File file = healthy;
      file.readErrorAfter = static_cast<int64_t>(after);
      // An earlier argument's text is never encoded instead.
      const Outcome outcome = RunWith({"earlier", "@in.txt", "later"}, [&](fake::State& p) {
        p.files["in.txt"] = file;
        p.readChunk = chunk;
      });
      EXPECT_EQ(outcome.code, 1) << "chunk " << chunk << ", error after " << after;
      EXPECT_EQ(outcome.out, "") << "chunk " << chunk << ", error after " << after;
      EXPECT_EQ(outcome.err, report) << "chunk " << chunk << ", error after " << after;
    }
  }
}

TEST(FaultInjection, FileThatVanishesBetweenTheChecksAndTheOpen) {
  const struct {
    const char* what;
    std::string name;
    bool backslashes;
    int openError;
    std::string out;
    std::string err;
  } cases[] = {
      // Found by the existence test, not by the size test's search (which asks
      // with the slashes turned into backslashes): no size.
      {"gone before the size test", "sub/gone.txt", true, 0, "ERROR!\r\nFilesize to large? (sub/gone.txt)", ""},
      // Passed both checks, gone for the open.
      {"gone before the open", "gone.txt", false, 2, "",
       "File open error\r\nCannot open file \"/work/gone.txt\". System text 2.\r\n\r\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = RunWith({"-q", "@" + c.name, "later"}, [&](fake::State& p) {
      fake::File file = WithContent("abc");
      file.openError = c.openError;
      p.files[c.name] = file;
      p.backslashes = c.backslashes;
    });
    EXPECT_EQ(outcome.code, 1) << c.what;
    EXPECT_EQ(outcome.out, c.out) << c.what;
    EXPECT_EQ(outcome.err, c.err) << c.what;
  }
}

}  // namespace
