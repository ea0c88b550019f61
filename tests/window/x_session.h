#pragma once
// A private X server (Xvfb on a display it picks itself), child processes
// started in a directory of their own with extra environment, xdotool
// commands, and the CPU time of a child. Used by the window test and the
// window benchmark; header-only so both can include it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace window_session {

// The full path of a program on PATH, or empty.
inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string full = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(full.c_str(), X_OK) == 0) return full;
  }
  return "";
}

inline void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Starts argv in dir with env entries ("NAME=value") added, output to
// logPath. -1 when fork fails.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& dir,
                   const std::string& logPath, int keepFd = -1) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(127);
  int log = ::open(logPath.empty() ? "/dev/null" : logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (log >= 0) {
    ::dup2(log, 1);
    ::dup2(log, 2);
  }
  int in = ::open("/dev/null", O_RDONLY);
  if (in >= 0) ::dup2(in, 0);
  // Leave only the standard descriptors (and the one asked for) open.
  for (int fd = 3; fd < 256; ++fd)
    if (fd != keepFd) ::close(fd);
  for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  ::_exit(127);
}

// Waits up to timeoutMs for the child to end; true with its wait status.
inline bool WaitFor(pid_t pid, int timeoutMs, int& status) {
  for (int waited = 0; waited <= timeoutMs; waited += 10) {
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r < 0) return false;
    SleepMs(10);
  }
  return false;
}

// Ends a child that is still running (first asked, then forced).
inline void Stop(pid_t pid) {
  if (pid <= 0) return;
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) == pid) return;
  ::kill(pid, SIGTERM);
  if (WaitFor(pid, 3000, status)) return;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
}

// Runs a program to its end; its exit code (-1 when it did not end
// normally) and what it printed.
inline int RunCapture(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::string& output,
                      int timeoutMs = 20000) {
  char name[] = "/tmp/lustr_capture_XXXXXX";
  int fd = ::mkstemp(name);
  if (fd < 0) return -1;
  ::close(fd);
  pid_t pid = Spawn(argv, env, "", name);
  int status = 0;
  bool ended = pid > 0 && WaitFor(pid, timeoutMs, status);
  if (!ended) Stop(pid);
  std::ifstream in(name);
  std::ostringstream s;
  s << in.rdbuf();
  output = s.str();
  ::unlink(name);
  if (!ended || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// User and system CPU time of a running process in seconds, from
// /proc/<pid>/stat; negative when it cannot be read.
inline double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1.0;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  unsigned long long utime = 0;
  unsigned long long stime = 0;
  // Fields after the name start with the state (field 3); utime is 14, stime 15.
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::strtoull(f.c_str(), nullptr, 10);
    if (i == 15) stime = std::strtoull(f.c_str(), nullptr, 10);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// An Xvfb server on a free display of its own choosing.
class XServer {
 public:
  XServer() = default;
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer() { Stop(pid_); }

  // Starts the server; false with a cause when it does not come up.
  bool Start(const std::string& xvfb, std::string& error) {
    int fds[2];
    if (::pipe(fds) != 0) {
      error = "no pipe";
      return false;
    }
    pid_ = Spawn({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {},
                 "", "", fds[1]);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (::poll(&p, 1, 10000) > 0) {
      char c = 0;
      if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(fds[0]);
    if (number.empty()) {
      error = "Xvfb did not report a display";
      Stop(pid_);
      pid_ = -1;
      return false;
    }
    display_ = ":" + number;
    return true;
  }

  const std::string& Display() const { return display_; }
  std::string DisplayEnv() const { return "DISPLAY=" + display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// xdotool on the session's display; true when it succeeded.
class Xdo {
 public:
  Xdo(std::string xdotool, std::string displayEnv) : xdotool_(std::move(xdotool)), env_{std::move(displayEnv)} {}

  bool Run(const std::vector<std::string>& args, std::string* output = nullptr) {
    std::vector<std::string> argv{xdotool_};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out;
    int rc = RunCapture(argv, env_, out);
    if (output != nullptr) *output = out;
    return rc == 0;
  }

  // The window with this exact title, waiting up to timeoutMs; empty when
  // none appeared.
  std::string FindWindow(const std::string& title, int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += 100) {
      std::string out;
      if (Run({"search", "--onlyvisible", "--name", "^" + title + "$"}, &out) && !out.empty()) {
        return out.substr(0, out.find('\n'));
      }
      SleepMs(100);
    }
    return "";
  }

 private:
  std::string xdotool_;
  std::vector<std::string> env_;
};

}  // namespace window_session
