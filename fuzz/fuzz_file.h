#pragma once
// The fuzz programs hand their input to code that reads files: this writes
// it to one scratch file per process, in memory when /dev/shm is there.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace fuzz {

inline std::string ScratchPath(const char* name) {
  const char* dir = std::getenv("LUSTR_FUZZ_TMP");
  std::string base = dir != nullptr ? dir : (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
  return base + "/lustr_fuzz_" + std::to_string(getpid()) + "_" + name;
}

// Replaces the scratch file's contents; aborts when it cannot, since every
// later verdict would be about a stale file.
inline void WriteScratch(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  if (std::fclose(f) != 0) std::abort();
}

// A broken invariant is a crash, so libFuzzer keeps the input.
inline void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

}  // namespace fuzz
