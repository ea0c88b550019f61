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

// Maps a host errno to the numbers above; writing chooses 101 over 100 for
// errors without a closer match.
int IoErrorFromErrno(int err, bool writing);

// A short English description of the failure, naming the cause.
std::string IoErrorText(int err);

// The cause of a failed host call in the same short English: more precise
// than IoErrorText for the errors that share one number ("disk full",
// "file too large", "disk write error").
std::string IoCauseText(int hostErrno, bool writing);

// Result of a file operation that can fail; message names file and cause.
struct FileResult {
  bool ok = true;
  int ioError = kIoOk;
  std::string message;
};

// Writes bytes to path so that a good file is never replaced by a broken
// one: a temporary file beside the target is written, flushed and closed,
// then renamed over the target. On failure the temporary is removed and an
// existing target is left untouched.
FileResult WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace common
