/*
 * Lets a test place a file in its own directory, run code on the path and compare bytes.
 */
#pragma once
// A scratch directory for one test, removed with everything in it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/scratch_dir.h"

namespace precalc_test {

class TempDir : public test_support::ScratchDir {
 public:
  TempDir() : test_support::ScratchDir("glazbake_test") {}
};

// Binary mode keeps CR LF as stored; a file that cannot be opened gives an empty string.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncation lets a path be reused.
inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace precalc_test
