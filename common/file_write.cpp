#include "common/file_write.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace common {

namespace {

constexpr std::string_view kTempPrefix = ".lustr-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr int kMaxLinks = 40;  // as the kernel's own limit for a path

FileResult Failure(const std::string& path, int ioError, const std::string& cause) {
  FileResult r;
  r.ok = false;
  r.ioError = ioError;
  r.message = "Cannot write " + path + ": " + cause;
  return r;
}

std::string InDirectory(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

bool AllDigits(std::string_view s) {
  if (s.empty() || s.size() > 10) return false;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// True when no process of that id is running (a process of another user
// still counts as running).
bool ProcessGone(std::string_view digits) {
  const long pid = std::strtol(std::string(digits).c_str(), nullptr, 10);
  if (pid <= 0 || pid == static_cast<long>(getpid())) return false;
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// What tells a process id of ours from the same number elsewhere: the PID
// namespace's inode and the boot id (its hexadecimal digits). Empty when the
// system does not say; then no leftover can be told to be ours.
struct Owner {
  std::string pidNamespace;
  std::string bootId;
};

Owner ReadOwner() {
  Owner o;
  struct stat ns {};
  if (stat("/proc/self/ns/pid", &ns) == 0) o.pidNamespace = std::to_string(static_cast<unsigned long long>(ns.st_ino));
  const int fd = open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char buffer[64] = {};
    const ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) o.bootId += c;
    }
  }
  if (o.pidNamespace.empty() || o.bootId.size() != 32) return Owner{};
  return o;
}

const Owner& ThisProcess() {
  static const Owner owner = ReadOwner();
  return owner;
}

// The next "-"-separated part of s, taken off its front.
std::string_view TakePart(std::string_view& s) {
  const std::size_t dash = s.find('-');
  const std::string_view part = s.substr(0, dash);
  s = dash == std::string_view::npos ? std::string_view{} : s.substr(dash + 1);
  return part;
}

// The process id in a temporary's name when the temporary is one of this
// PID namespace and this boot: ".lustr-NAMESPACE-BOOT-PID-N.tmp"; "" for
// any other name. A temporary of a container sharing the directory, or one
// named as earlier versions did, cannot be told dead, so it is none of ours.
std::string_view TemporaryOwner(std::string_view entry) {
  const Owner& self = ThisProcess();
  if (self.bootId.empty() || !entry.starts_with(kTempPrefix) || !entry.ends_with(kTempSuffix)) return {};
  std::string_view rest = entry.substr(kTempPrefix.size(), entry.size() - kTempPrefix.size() - kTempSuffix.size());
  if (TakePart(rest) != self.pidNamespace || TakePart(rest) != self.bootId) return {};
  const std::string_view pid = TakePart(rest);
  const std::string_view counter = TakePart(rest);
  if (!rest.empty() || !AllDigits(pid) || !AllDigits(counter)) return {};
  return pid;
}

// Removes the temporaries that killed saves of this system left in dir.
void RemoveLeftovers(const std::string& dir) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  while (const dirent* e = readdir(d)) {
    const std::string_view owner = TemporaryOwner(e->d_name);
    if (!owner.empty() && ProcessGone(owner)) {
      struct stat info {};
      if (fstatat(dirfd(d), e->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
        (void)unlinkat(dirfd(d), e->d_name, 0);
      }
    }
  }
  closedir(d);
}

// A new, not yet existing file in dir; -1 with err set when none can be made.
int CreateTemporary(const std::string& dir, std::string& tempName, int& err) {
  static unsigned counter = 0;
  const Owner& self = ThisProcess();
  const std::string owner = (self.bootId.empty() ? std::string("0-0") : self.pidNamespace + "-" + self.bootId) + "-" +
                            std::to_string(static_cast<long>(getpid()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName =
        InDirectory(dir, std::string(kTempPrefix) + owner + "-" + std::to_string(counter++) + std::string(kTempSuffix));
    const int fd = open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) {
      err = errno;
      return -1;
    }
  }
  err = EEXIST;
  return -1;
}

// Writes all of bytes at the descriptor's offset; 0 or the errno.
int WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// The file itself, overwritten where it stands: for a file whose directory
// takes no new name. Not atomic, so only the last resort. The new bytes go
// over the old ones before the rest is cut off, so a failure part-way
// leaves no shorter file than the old one.
FileResult WriteInPlace(const std::string& path, const std::string& target, const std::string& bytes) {
  const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return WriteFailure(path, errno);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return WriteFailure(path, kErrNotRegularFile);
  }
  int err = WriteAll(fd, bytes);
  if (err == 0 && ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) err = errno;
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  return err == 0 ? FileResult{} : WriteFailure(path, err);
}

// The kernel's protected-symlinks rule, applied whatever the system's
// setting, since the writer follows links itself: in a sticky directory
// that everyone may write (as /tmp), a link is followed only when its owner
// is the directory's owner or the user who runs the program.
bool MayFollow(const std::string& link, const struct stat& linkInfo) {
  const std::string dir = DirectoryOf(link);
  struct stat info {};
  if (stat(dir.empty() ? "." : dir.c_str(), &info) != 0) return true;  // the lookup fails on its own
  if ((info.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return linkInfo.st_uid == geteuid() || linkInfo.st_uid == info.st_uid;
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int FollowLinks(const std::string& path, std::string& target) {
  std::string p = path;
  for (int hop = 0;; ++hop) {
    struct stat info {};
    if (lstat(p.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    if (hop == kMaxLinks) return ELOOP;
    if (!MayFollow(p, info)) return EACCES;
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t n = readlink(p.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) break;
    link.resize(static_cast<std::size_t>(n));
    p = link[0] == '/' ? link : InDirectory(DirectoryOf(p), link);
  }
  target = p;
  return 0;
}

FileResult CheckWritableName(const std::string& path) {
  if (path.empty()) return Failure(path, kIoFileNotFound, IoErrorText(kIoFileNotFound));
  std::string target;
  if (const int err = FollowLinks(path, target); err != 0) return WriteFailure(path, err);
  struct stat info {};
  if (stat(target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return WriteFailure(path, EISDIR);
    if (!S_ISREG(info.st_mode)) return WriteFailure(path, kErrNotRegularFile);
    return FileResult{};
  }
  if (errno != ENOENT) return WriteFailure(path, errno);
  const std::string dir = DirectoryOf(target);
  if (stat(dir.empty() ? "." : dir.c_str(), &info) != 0) return WriteFailure(path, errno);
  if (!S_ISDIR(info.st_mode)) return WriteFailure(path, ENOTDIR);
  return FileResult{};
}

FileResult WriteFileAtomically(const std::string& path, const std::string& bytes) {
  if (path.empty()) return Failure(path, kIoFileNotFound, IoErrorText(kIoFileNotFound));
  std::string target;
  if (const int err = FollowLinks(path, target); err != 0) return WriteFailure(path, err);
  struct stat targetInfo {};
  const bool targetExists = stat(target.c_str(), &targetInfo) == 0;
  // A name the kernel cannot look up (a loop of links the check above did
  // not see, a directory we may not search) is never replaced by a file.
  if (!targetExists && errno != ENOENT) return WriteFailure(path, errno);
  if (targetExists && S_ISDIR(targetInfo.st_mode)) {
    return WriteFailure(path, EISDIR);
  }
  if (targetExists && !S_ISREG(targetInfo.st_mode)) {
    return WriteFailure(path, kErrNotRegularFile);
  }

  const std::string dir = DirectoryOf(target);
  RemoveLeftovers(dir);
  std::string tempName;
  int err = 0;
  const int fd = CreateTemporary(dir, tempName, err);
  if (fd < 0) {
    if ((err == EACCES || err == EPERM) && targetExists) return WriteInPlace(path, target, bytes);
    return WriteFailure(path, err);
  }
  if (targetExists) {
    // The replacement keeps what the user gave the old file: owner, group
    // and all twelve mode bits (the owner first, as a change of owner
    // clears the set-id bits).
    if (targetInfo.st_uid != geteuid() || targetInfo.st_gid != getegid()) {
      if (fchown(fd, targetInfo.st_uid, targetInfo.st_gid) != 0) {
        // Only root may give a file away; otherwise the new file is the user's.
      }
    }
    (void)fchmod(fd, targetInfo.st_mode & 07777);
  }

  err = WriteAll(fd, bytes);
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(tempName.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(tempName.c_str());
    // A sticky directory (as /tmp) refuses the rename over another user's
    // file that this user may still write: that file is written in place.
    if ((err == EACCES || err == EPERM) && targetExists) return WriteInPlace(path, target, bytes);
    return WriteFailure(path, err);
  }
  // The directory is not synced: that would only make the new name last
  // across a power cut, and the old file coming back whole after one loses
  // no more than the save. It cost GLAZBAKE 0.4 to 4 ms a run.
  return FileResult{};
}

}  // namespace common
