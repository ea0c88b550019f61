#pragma once
// Running the two programs as a user would, in a scratch directory of their
// own, with a time limit and their whole output kept.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/config.h"
#include "gui/screen.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "tests/support/scratch_dir.h"

namespace reliability {

struct RunResult {
  int exitCode = -1;  // -1: killed by a signal or by the time limit
  int signal = 0;
  bool timedOut = false;
  std::string out;  // standard output
  std::string err;  // standard error (sanitizer reports land here)
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs exe with args in dir, stdin from input, extra environment entries
// ("NAME=value") added to ours. Killed after limitSeconds.
inline RunResult RunProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& dir,
                            const std::string& input = "", const std::vector<std::string>& env = {},
                            int limitSeconds = 600) {
  RunResult r;
  // The console files live apart from dir, which may be full or read-only.
  std::string io = (std::filesystem::temp_directory_path() / "lustr_rel_io_XXXXXX").string();
  if (mkdtemp(io.data()) == nullptr) return r;
  const std::string inPath = io + "/stdin";
  const std::string outPath = io + "/stdout";
  const std::string errPath = io + "/stderr";
  WriteFile(inPath, input);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(125);
    const int in = open(inPath.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(125);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(126);
  }
  if (pid < 0) return r;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      r.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!r.timedOut && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  std::error_code ec;
  std::filesystem::remove_all(io, ec);
  return r;
}

// Whatever a sanitizer or the C++ run time says when a program goes wrong.
inline bool HasSanitizerReport(const RunResult& r) {
  for (const char* mark :
       {"AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:", "terminate called"}) {
    if (r.err.find(mark) != std::string::npos || r.out.find(mark) != std::string::npos) return true;
  }
  return false;
}

inline std::string Describe(const RunResult& r) {
  return "exit " + std::to_string(r.exitCode) + (r.timedOut ? " (timed out)" : "") +
         (r.signal != 0 ? " signal " + std::to_string(r.signal) : "") + "\n--- stdout:\n" + r.out.substr(0, 4000) +
         "\n--- stderr:\n" + r.err.substr(0, 8000);
}

// A scratch directory of the test's own, removed with its contents.
class ScratchDir : public test_support::ScratchDir {
 public:
  explicit ScratchDir(const std::string& tag) : test_support::ScratchDir("lustr_rel_" + tag) {}
};

inline std::string ShippedConfig() { return std::string(LUSTR_SOURCE_DIR) + "/data/LUSTR.CFG"; }

// A headless screen in the mode of configFile (the default 320 x 200 one
// when the file has none), on fresh configuration, platform and screen
// modules; a quit request never waits. CloseHeadlessScreen ends it.
inline void OpenHeadlessScreen(const std::string& configFile) {
  common::ResetConfigState();
  platform::ResetPlatformState();
  auto backend = std::make_unique<platform::HeadlessBackend>();
  backend->SetQuitTimeout(0);
  platform::InstallBackend(std::move(backend));
  gui::ResetScreenState();
  gui::InitScreen(configFile);
}

inline void CloseHeadlessScreen() {
  gui::CloseScreen();
  platform::ResetPlatformState();
  common::ResetConfigState();
}

// A scene file written by GLAZBAKE with the shipped settings, made once per
// test program and kept in a directory of its own.
inline const std::string& BakedScene() {
  static ScratchDir dir("scene");
  static std::string path;
  if (path.empty()) {
    std::filesystem::copy_file(ShippedConfig(), dir.File("LUSTR.CFG"));
    const RunResult r = RunProgram(GLAZBAKE_EXE, {"TRACE.PRE"}, dir.path(), "1.5\n");
    if (r.exitCode == 0) path = dir.File("TRACE.PRE");
  }
  return path;
}

// The environment of a headless LUSTR run: the script, and for the sanitizer
// build the options that turn every report into a failed run.
inline std::vector<std::string> HeadlessEnv(const std::string& scriptPath) {
  std::vector<std::string> env = {"LUSTR_BACKEND=headless", "LUSTR_SCRIPT=" + scriptPath};
  if (std::getenv("ASAN_OPTIONS") == nullptr) env.push_back("ASAN_OPTIONS=halt_on_error=1:detect_leaks=1");
  if (std::getenv("UBSAN_OPTIONS") == nullptr) env.push_back("UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1");
  return env;
}

// The LUSTR to run: LUSTR_RELIABILITY_EXE when set (a sanitizer build run
// from a normal test build), else the one built with these tests.
inline std::string LustrExe() {
  const char* other = std::getenv("LUSTR_RELIABILITY_EXE");
  if (other != nullptr && *other != '\0') return other;
#ifdef LUSTR_EXE
  return LUSTR_EXE;
#else
  return "";
#endif
}

}  // namespace reliability
