// Byte helpers for tests: expected bytes written as hex pairs, failures printed as hex.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// "E2 98 BA" -> the three bytes.
inline std::string FromHex(std::string_view pairs) {
  std::string bytes;
  for (size_t i = 0; i < pairs.size(); i += 3) {
    bytes += static_cast<char>(std::stoi(std::string(pairs.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

// The bytes as "E2 98 BA" (no trailing blank), for readable failures.
inline std::string ToHex(std::string_view bytes) {
  std::string text;
  char pair[4];
  for (unsigned char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", c);
    if (!text.empty()) text += ' ';
    text += pair;
  }
  return text;
}

// The bytes as the program's hex output: "E2 98 BA " (every pair followed by a blank).
inline std::string HexPairs(std::string_view bytes) {
  std::string text;
  char pair[4];
  for (unsigned char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02X ", c);
    text += pair;
  }
  return text;
}

// A small generator for random test texts that are the same on every run:
// next() gives 24 random bits.
class TestRandom {
 public:
  explicit TestRandom(uint32_t seed) : seed_(seed) {}
  uint32_t operator()() {
    seed_ = seed_ * 1103515245u + 12345u;
    return seed_ >> 8;
  }

 private:
  uint32_t seed_;
};
