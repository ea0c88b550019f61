#include "common/file_append.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/file_open.h"

namespace common {

FileResult AppendToFile(const std::string& path, std::string_view text) {
  if (path.empty()) return WriteFailure(path, ENOENT);
  // A FIFO or a device under the name would block or swallow the text.
  int err = 0;
  const int fd = OpenRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, err);
  if (fd < 0) return WriteFailure(path, err);
  // A file system without locks (some network ones) still takes the append
  // as before: the lock only guards the rollback against other appenders.
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    err = errno;
    close(fd);
    return WriteFailure(path, err);
  }
  const off_t oldSize = info.st_size;

  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) {
      err = EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (err != 0) {
    // A block is appended whole or not at all: cut a partial one off. Should
    // the cut fail too, the failure of the append is what is told.
    if (ftruncate(fd, oldSize) != 0) {
    }
    close(fd);
    return WriteFailure(path, err);
  }
  // Closing releases the lock.
  if (close(fd) != 0) return WriteFailure(path, errno);
  return FileResult{};
}

}  // namespace common
