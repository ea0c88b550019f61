/*
 * Picks a data folder from the environment, creates it and makes it the working directory, so
 * relative file names used afterwards resolve there. Failures come back as a FileResult with a
 * message.
 */
#include "lustr/user_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/io_error.h"

namespace lustr {

namespace {

namespace fs = std::filesystem;

// An empty string fails too, as its first character is the terminator.
bool Absolute(const char* p) { return p != nullptr && p[0] == '/'; }

common::FileResult Failure(const std::string& folder, int err) {
  common::FileResult r;
  r.ok = false;
  r.ioError = common::IoErrorFromErrno(err, true);
  r.message = "Cannot use the folder " + folder + ": " + common::IoCauseText(err, true);
  return r;
}

}  // namespace

std::string UserFolderFor(const char* xdgDataHome, const char* home) {
  // "/data" gives "/data/lustr"; a relative "data" is passed over and home is tried.
  if (Absolute(xdgDataHome)) return (fs::path(xdgDataHome) / "lustr").string();
  if (Absolute(home)) return (fs::path(home) / ".local" / "share" / "lustr").string();
  return "";
}

std::string UserFolder() { return UserFolderFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

common::FileResult EnterUserFolder() {
  const std::string folder = UserFolder();
  if (folder.empty()) {
    common::FileResult r;
    r.ok = false;
    r.ioError = common::kIoPathNotFound;
    r.message = "Cannot find a folder of your own: neither XDG_DATA_HOME nor HOME is set";
    return r;
  }
  std::error_code ec;
  // With an error code this overload reports failure instead of throwing, and a folder that
  // already exists is no error.
  fs::create_directories(folder, ec);
  if (ec) return Failure(folder, ec.value());
  if (::chdir(folder.c_str()) != 0) return Failure(folder, errno);
  return {};
}

}  // namespace lustr
