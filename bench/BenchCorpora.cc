#include "bench/BenchCorpora.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

// splitmix64: small, fast and the same everywhere.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 to n-1.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>((Next() >> 32) * n >> 32); }
  uint32_t Between(uint32_t low, uint32_t high) { return low + Below(high - low + 1); }
  bool Chance(uint32_t percent) { return Below(100) < percent; }
};

constexpr std::string_view kWords[] = {
    "the",    "of",     "and",     "to",      "in",     "is",      "that",   "for",    "it",
    "as",     "was",    "with",    "be",      "by",     "on",      "not",    "he",     "this",
    "are",    "or",     "his",     "from",    "at",     "which",   "but",    "have",   "an",
    "had",    "they",   "you",     "were",    "their",  "one",     "all",    "we",     "can",
    "her",    "has",    "there",   "been",    "if",     "more",    "when",   "will",   "would",
    "who",    "so",     "no",      "letter",  "window", "harbour", "evening", "quietly", "number",
    "river",  "garden", "morning", "between", "table",  "sentence", "encoder", "pattern", "station",
};

void AppendWord(Random& random, std::string& out, bool capital) {
  std::string_view word = kWords[random.Below(std::size(kWords))];
  out += capital ? static_cast<char>(word[0] - 32) : word[0];
  out.append(word.substr(1));
}

// A line of prose words of `length` bytes (the last word may be cut).
void AppendProseLine(Random& random, std::string& out, size_t length) {
  const size_t start = out.size();
  bool sentenceStart = true;
  while (out.size() - start < length) {
    if (out.size() > start) out += ' ';
    AppendWord(random, out, sentenceStart);
    sentenceStart = false;
    const uint32_t roll = random.Below(100);
    if (roll < 8) {
      out += '.';
      sentenceStart = true;
    } else if (roll < 14) {
      out += ',';
    }
  }
  out.resize(start + length);
}

// Replaces about `percent` % of the bytes from `from` on with bytes 0x80-0xFF.
void SprinkleLatin1(Random& random, std::string& out, size_t from, uint32_t percent) {
  for (size_t i = from; i < out.size(); ++i) {
    if (random.Chance(percent)) out[i] = static_cast<char>(0x80 + random.Below(0x80));
  }
}

// A code point worth writing: ASCII, two-byte, three-byte (no surrogate) or
// above the BMP, in the given shares out of 100.
uint32_t PickCodePoint(Random& random, uint32_t astralPercent) {
  const uint32_t roll = random.Below(100);
  if (roll < astralPercent) return random.Between(0x10000, 0x10FFFF);
  if (roll < astralPercent + 25) return random.Between(0x21, 0x7E);
  if (roll < astralPercent + 50) return random.Between(0xA0, 0x7FF);
  uint32_t v = random.Between(0x800, 0xFFFD - 0x800);
  return v >= 0xD800 ? v + 0x800 : v;
}

void AppendHex(Random& random, std::string& out, uint32_t value, int digits) {
  const char* alphabet = random.Chance(20) ? "0123456789abcdef" : "0123456789ABCDEF";
  char buffer[16];
  int n = 0;
  do {
    buffer[n++] = alphabet[value & 15];
    value >>= 4;
  } while (value != 0 || n < digits);
  while (n > 0) out += buffer[--n];
}

void AppendPlainU(Random& random, std::string& out, std::string_view prefix) {
  out.append(prefix);
  uint32_t v;
  do v = PickCodePoint(random, 0);
  while (v > 0xFFFF);
  AppendHex(random, out, v, 4);
}

void AppendReference(Random& random, std::string& out) {
  const uint32_t v = PickCodePoint(random, 10);
  if (random.Chance(50)) {
    out.append(random.Chance(90) ? "&#x" : "&#X");
    AppendHex(random, out, v, 1);
  } else {
    out.append("&#");
    out.append(std::to_string(v));
  }
  out += ';';
}

// Lines of tokens made by `token`, each line ended by CR LF once it reaches a
// length of 60-120 bytes.
template <typename Token>
std::string MakeLines(Random& random, size_t size, Token token) {
  std::string out;
  out.reserve(size + 256);
  while (out.size() < size) {
    const size_t start = out.size();
    const size_t length = random.Between(60, 120);
    while (out.size() - start < length) token(out);
    out.append("\r\n");
  }
  out.resize(size);
  return out;
}

void AppendMixedToken(Random& random, std::string& out) {
  static constexpr std::string_view kPrefixes[] = {"\\u", "\\x", "U+"};
  static constexpr std::string_view kRejected[] = {"\\u12 apples", "&#0;", "\\u{}", "U+{100000000}",
                                                   "\\uZZZZ",      "&#65 ;", "\\U0041", "&#x;"};
  const std::string_view prefix = kPrefixes[random.Below(3)];
  switch (random.Below(10)) {
    case 0:
    case 1: {
      const size_t start = out.size();
      AppendWord(random, out, false);
      SprinkleLatin1(random, out, start, 30);
      break;
    }
    case 2:
      AppendPlainU(random, out, prefix);
      break;
    case 3:
    case 4: {
      const bool brace = random.Chance(70);
      out.append(prefix);
      out += brace ? '{' : '[';
      AppendHex(random, out, PickCodePoint(random, 20), 1);
      out += brace ? '}' : ']';
      break;
    }
    case 5:
    case 6:
      AppendReference(random, out);
      break;
    case 7:
      out.append(kRejected[random.Below(std::size(kRejected))]);
      break;
    default:
      out += static_cast<char>(0x80 + random.Below(0x80));
      break;
  }
  if (random.Chance(40)) out += ' ';
}

constexpr std::string_view kOpeners[] = {"\\u{", "\\u[", "\\x{", "\\x[", "U+{",
                                         "U+[",  "&#",   "&#x",  "&#X",  "&#1"};

std::string MakeOpeners(Random& random, size_t size) {
  std::string out;
  out.reserve(size + 8);
  while (out.size() < size) out.append(kOpeners[random.Below(std::size(kOpeners))]);
  out.resize(size);
  return out;
}

// Lines of prose of `minLength` to `maxLength` bytes, each followed by `end`.
std::string MakeProse(Random& random, size_t size, uint32_t minLength, uint32_t maxLength,
                      std::string_view end, uint32_t latin1Percent) {
  std::string out;
  out.reserve(size + maxLength + 2);
  while (out.size() < size) {
    const size_t start = out.size();
    AppendProseLine(random, out, random.Between(minLength, maxLength));
    if (latin1Percent) SprinkleLatin1(random, out, start, latin1Percent);
    out.append(end);
  }
  out.resize(size);
  return out;
}

}  // namespace

std::string MakeBenchCorpus(BenchCorpus corpus, size_t size) {
  Random random{0x5155494C4C4F0000ull + static_cast<uint64_t>(corpus)};
  switch (corpus) {
    case BenchCorpus::kPlainAscii:
      return MakeProse(random, size, 40, 100, "\r\n", 0);
    case BenchCorpus::kLatin1Heavy:
      // 32 % of the bytes between the line ends: about 30 % of all bytes.
      return MakeProse(random, size, 40, 100, "\r\n", 32);
    case BenchCorpus::kEscapeDenseU:
      return MakeLines(random, size, [&](std::string& out) {
        AppendPlainU(random, out, "\\u");
        if (random.Chance(12)) out += ' ';
      });
    case BenchCorpus::kEscapeDenseRefs:
      return MakeLines(random, size, [&](std::string& out) {
        AppendReference(random, out);
        if (random.Chance(12)) out += ' ';
      });
    case BenchCorpus::kMixed:
      return MakeLines(random, size, [&](std::string& out) { AppendMixedToken(random, out); });
    case BenchCorpus::kUnclosedOpeners:
      return MakeOpeners(random, size);
    case BenchCorpus::kFarClosers: {
      std::string out = MakeOpeners(random, size - 3);
      out.append("}];");
      return out;
    }
    case BenchCorpus::kShortLinesLf:
      return MakeProse(random, size, 1, 30, "\n", 0);
    case BenchCorpus::kShortLinesCrLf:
      return MakeProse(random, size, 1, 30, "\r\n", 0);
    case BenchCorpus::kProseLinesLf:
      return MakeProse(random, size, 40, 100, "\n", 0);
  }
  return {};
}

const std::string& BenchCorpusText(BenchCorpus corpus) {
  static std::array<std::unique_ptr<std::string>, 16> made;
  auto& slot = made[static_cast<size_t>(corpus)];
  if (!slot) slot = std::make_unique<std::string>(MakeBenchCorpus(corpus, kBenchCorpusSize));
  return *slot;
}
