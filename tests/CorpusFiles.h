// The files of the fuzz targets' seed corpora (the folder QUILLO_FUZZ_CORPORA
// names), each as its path and its bytes, for tests that take them as texts.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct CorpusFile {
  std::filesystem::path path;
  std::string bytes;
};

inline std::vector<CorpusFile> ReadCorpusFiles(const std::filesystem::path& corpora) {
  std::vector<CorpusFile> files;
  for (const auto& target : std::filesystem::directory_iterator(corpora)) {
    for (const auto& entry : std::filesystem::directory_iterator(target.path())) {
      std::ifstream in(entry.path(), std::ios::binary);
      files.push_back({entry.path(), {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
    }
  }
  return files;
}
