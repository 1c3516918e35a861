// The corpus files that bench/corpora.py writes, read from the folder that
// QUILLO_BENCH_CORPORA names, in the order of their names: each file's name
// without ".txt" and its bytes. None when the variable names no folder.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

struct CorpusFile {
  std::string name;
  std::shared_ptr<const std::string> text;
};

inline std::vector<CorpusFile> ReadCorpusFiles() {
  const char* folder = std::getenv("QUILLO_BENCH_CORPORA");
  if (folder == nullptr || *folder == '\0') return {};
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".txt") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<CorpusFile> files;
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    files.push_back({path.stem().string(), std::make_shared<const std::string>(std::istreambuf_iterator<char>(in),
                                                                                 std::istreambuf_iterator<char>())});
  }
  return files;
}
