#include "common/file_open.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/io_error.h"

namespace common {

int OpenRegularFile(const std::string& path, int flags, int& err) {
  // Refused before the open where it can be: opening some devices has
  // effects of its own (a tape rewinds, a terminal becomes ours).
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    err = S_ISDIR(info.st_mode) ? EISDIR : kErrNotRegularFile;
    return -1;
  }
  const int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    // A FIFO without a reader that appeared after the test above.
    err = errno == ENXIO ? kErrNotRegularFile : errno;
    return -1;
  }
  // The name may have been replaced between the test and the open.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    err = S_ISDIR(info.st_mode) ? EISDIR : kErrNotRegularFile;
    close(fd);
    return -1;
  }
  const int status = fcntl(fd, F_GETFL);
  if (status >= 0) (void)fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

std::FILE* OpenRegularFileForReading(const std::string& path, int& err) {
  const int fd = OpenRegularFile(path, O_RDONLY, err);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, "rb");
  if (f == nullptr) {
    err = errno;
    close(fd);
  }
  return f;
}

}  // namespace common
