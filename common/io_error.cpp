#include "common/io_error.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

int IoErrorFromErrno(int err, bool writing) {
  switch (err) {
    case 0:
      return kIoOk;
    case ENOENT:
      return kIoFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kIoPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kIoAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kIoDiskWrite;
    default:
      return writing ? kIoDiskWrite : kIoDiskRead;
  }
}

std::string IoErrorText(int err) {
  switch (err) {
    case kIoOk:
      return "no error";
    case kIoFileNotFound:
      return "file not found";
    case kIoPathNotFound:
      return "path not found";
    case kIoAccessDenied:
      return "access denied";
    case kIoDiskRead:
      return "disk read error";
    case kIoDiskWrite:
      return "disk write error";
    case kIoInvalidNumeric:
      return "invalid numeric format";
    default:
      return "I/O error " + std::to_string(err);
  }
}

std::string IoCauseText(int hostErrno, bool writing) {
  switch (hostErrno) {
    case ENOSPC:
    case EDQUOT:
      return "disk full";
    case EFBIG:
      return "file too large";
    case EISDIR:
      return "is a directory";
    default:
      return IoErrorText(IoErrorFromErrno(hostErrno, writing));
  }
}

namespace {

FileResult Failure(const std::string& path, int ioError, const std::string& cause) {
  FileResult r;
  r.ok = false;
  r.ioError = ioError;
  r.message = "Cannot write " + path + ": " + cause;
  return r;
}

FileResult FailureFromErrno(const std::string& path, int err) {
  return Failure(path, IoErrorFromErrno(err, true), IoCauseText(err, true));
}

// Opens a new, not yet existing file beside path: path + ".tmp" + pid, with
// a counter when that name is taken.
int CreateTemporary(const std::string& path, std::string& tempName, int& err) {
  const std::string base = path + ".tmp" + std::to_string(static_cast<long>(getpid()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName = attempt == 0 ? base : base + "_" + std::to_string(attempt);
    const int fd = open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      return fd;
    }
    if (errno != EEXIST) {
      err = errno;
      return -1;
    }
  }
  err = EEXIST;
  return -1;
}

}  // namespace

FileResult WriteFileAtomically(const std::string& path, const std::string& bytes) {
  if (path.empty()) {
    return Failure(path, kIoFileNotFound, IoErrorText(kIoFileNotFound));
  }
  struct stat targetInfo {};
  const bool targetExists = stat(path.c_str(), &targetInfo) == 0;
  if (targetExists && S_ISDIR(targetInfo.st_mode)) {
    return Failure(path, kIoAccessDenied, IoCauseText(EISDIR, true));
  }

  std::string tempName;
  int err = 0;
  const int fd = CreateTemporary(path, tempName, err);
  if (fd < 0) {
    // Creating a file fails with ENOENT only when its directory is missing.
    if (err == ENOENT) {
      return Failure(path, kIoPathNotFound, IoErrorText(kIoPathNotFound));
    }
    return FailureFromErrno(path, err);
  }
  if (targetExists) {
    // The replacement keeps the permissions the user gave the old file.
    (void)fchmod(fd, targetInfo.st_mode & 07777);
  }

  FILE* f = fdopen(fd, "wb");
  if (f == nullptr) {
    err = errno;
    close(fd);
    unlink(tempName.c_str());
    return FailureFromErrno(path, err);
  }

  bool good = true;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    good = false;
    err = errno;
  }
  if (good && std::fflush(f) != 0) {
    good = false;
    err = errno;
  }
  if (good && fsync(fileno(f)) != 0) {
    good = false;
    err = errno;
  }
  if (std::fclose(f) != 0 && good) {
    good = false;
    err = errno;
  }
  if (good && std::rename(tempName.c_str(), path.c_str()) != 0) {
    good = false;
    err = errno;
  }
  if (!good) {
    unlink(tempName.c_str());
    return FailureFromErrno(path, err == 0 ? EIO : err);
  }
  return FileResult{};
}

}  // namespace common
