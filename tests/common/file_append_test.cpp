#include "common/file_append.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAppenders = 8;
constexpr int kRounds = 200;
constexpr int kCannotMount = 77;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The block appender id writes in round r: its own letter, a length that
// varies from round to round, and the pair that names it.
std::string Block(int id, int r) {
  const std::size_t length = 40 + static_cast<std::size_t>((id * 37 + r * 101) % 900);
  return "[" + std::to_string(id) + "." + std::to_string(r) + ":" + std::string(length, static_cast<char>('a' + id)) +
         "]\n";
}

// One appender: before each block it takes a little of the room with a file
// of its own and gives it back after, so the disk runs full again and again
// while the others append. Each block that was appended is noted outside.
void Appender(int id, const fs::path& file, const fs::path& small, const fs::path& notes) {
  std::ofstream log(notes / ("ok" + std::to_string(id)));
  const fs::path ballast = small / ("ballast" + std::to_string(id));
  for (int r = 0; r < kRounds; ++r) {
    std::ofstream(ballast, std::ios::binary)
        << std::string(static_cast<std::size_t>((r * 53 + id * 11) % 9) * 1024, 'x');
    if (common::AppendToFile(file.string(), Block(id, r)).ok) log << id << "." << r << "\n" << std::flush;
    fs::remove(ballast);
  }
}

// In a mount namespace of its own, so the small file system goes with the
// process however it ends: 64 KiB of tmpfs, the appenders on it, and a copy
// of the file they appended to left in the scratch directory.
[[noreturn]] void RunOnSmallDisk(const fs::path& scratch) {
  const fs::path small = scratch / "small";
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    _exit(kCannotMount);
  }
  const fs::path file = small / "TEXTURES.INC";
  std::vector<pid_t> children;
  for (int id = 0; id < kAppenders; ++id) {
    const pid_t pid = fork();
    if (pid == 0) {
      Appender(id, file, small, scratch);
      _exit(0);
    }
    children.push_back(pid);
  }
  bool good = true;
  for (const pid_t pid : children) {
    int status = 0;
    good = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && good;
  }
  std::ofstream(scratch / "result", std::ios::binary) << Read(file);
  _exit(good ? 0 : 1);
}

// Appenders at once on a full disk: every failed append leaves the file as
// it was, so in the end the file is exactly the blocks whose appends
// succeeded, each whole and once, and nothing else (no NUL bytes from a cut
// that lengthened the file, no block cut off by another's rollback).
TEST(AppendTest, AppendersAtOnceOnAFullDiskLoseNoBlock) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
  const test_support::ScratchDir scratch("append_full");
  fs::create_directory(scratch.path() / "small");
  const pid_t pid = fork();
  if (pid == 0) RunOnSmallDisk(scratch.path());
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kCannotMount) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  ASSERT_EQ(WEXITSTATUS(status), 0) << "an appender failed to run";

  std::set<std::string> succeeded;
  for (int id = 0; id < kAppenders; ++id) {
    std::ifstream in(scratch.path() / ("ok" + std::to_string(id)));
    for (std::string line; std::getline(in, line);) succeeded.insert(line);
  }
  // The fixture must have both: appends that fit and appends that met a full disk.
  ASSERT_FALSE(succeeded.empty());
  ASSERT_LT(succeeded.size(), static_cast<std::size_t>(kAppenders * kRounds));

  const std::string text = Read(scratch.path() / "result");
  std::set<std::string> found;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("]\n", at);
    ASSERT_NE(end, std::string::npos) << "a partial block at byte " << at;
    const std::string block = text.substr(at, end + 2 - at);
    int id = -1;
    int r = -1;
    ASSERT_EQ(std::sscanf(block.c_str(), "[%d.%d:", &id, &r), 2) << "no block at byte " << at;
    ASSERT_EQ(block, Block(id, r)) << "a damaged block at byte " << at;
    const std::string name = std::to_string(id) + "." + std::to_string(r);
    EXPECT_TRUE(found.insert(name).second) << name << " twice";
    EXPECT_TRUE(succeeded.count(name)) << name << " was reported as failed but is in the file";
    at = end + 2;
  }
  for (const std::string& name : succeeded) EXPECT_TRUE(found.count(name)) << name << " was appended but is lost";
}

}  // namespace
