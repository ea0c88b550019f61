#pragma once
// Run-time I/O error numbers of the original, used as exit codes for
// failures that no part of the design handles otherwise.
#include <string>

namespace common {

enum IoError : int {
  kIoOk = 0,
  kIoFileNotFound = 2,
  kIoPathNotFound = 3,
  kIoAccessDenied = 5,
  kIoDiskRead = 100,
  kIoDiskWrite = 101,
  kIoInvalidNumeric = 106,
};

// In place of an errno: the name exists but is a FIFO, a device or a
// socket, which the programs neither read nor write.
constexpr int kErrNotRegularFile = -1;

// Maps a host errno to the numbers above; writing chooses 101 over 100 for
// errors without a closer match.
int IoErrorFromErrno(int err, bool writing);

// A short English description of the failure, naming the cause.
std::string IoErrorText(int err);

// The cause of a failed host call in the same short English: more precise
// than IoErrorText for the errors that share one number ("disk full",
// "file too large", "disk write error", "too many levels of symbolic
// links").
std::string IoCauseText(int hostErrno, bool writing);

// Result of a file operation that can fail; message names file and cause.
struct FileResult {
  bool ok = true;
  int ioError = kIoOk;
  std::string message;
};

// The failure to write path for a host errno: "Cannot write PATH: cause".
// ENOENT, which creating a file meets only when its directory is missing,
// is "path not found".
FileResult WriteFailure(const std::string& path, int err);

}  // namespace common
