/*
 * Turns host errno values into the program's few I/O error numbers and into short English causes.
 * The cause text first looks for errnos that share a number but have words of their own, then
 * falls back to the number's text, so both mappings have to agree on what an errno means.
 */
#include "common/io_error.h"

#include <cerrno>
#include <string>

namespace common {

int IoErrorFromErrno(int err, bool writing) {
  switch (err) {
    case 0:
      return kIoOk;
    // The value is negative, so it cannot collide with a host errno, which is positive.
    case kErrNotRegularFile:
      return kIoAccessDenied;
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
    case ELOOP:
      return "too many levels of symbolic links";
    case kErrNotRegularFile:
      return "not a regular file";
    default:
      return IoErrorText(IoErrorFromErrno(hostErrno, writing));
  }
}

FileResult WriteFailure(const std::string& path, int err) {
  FileResult r;
  r.ok = false;
  // The general mapping would give 2 for ENOENT. Here it becomes 3, and the text is taken from
  // that number too; EACCES takes the other way and gives 5, "access denied".
  r.ioError = err == ENOENT ? kIoPathNotFound : IoErrorFromErrno(err, true);
  r.message = "Cannot write " + path + ": " + (err == ENOENT ? IoErrorText(r.ioError) : IoCauseText(err, true));
  return r;
}

}  // namespace common
