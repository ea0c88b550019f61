#include "common/file_write.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/file_open.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

class AtomicWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch_.path();
    // Open to the unprivileged user some tests write as.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Names in the directory other than the ones given: leftover temporaries.
  std::size_t EntryCount() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  test_support::ScratchDir scratch_{"atomic"};
  fs::path dir_;
};

TEST_F(AtomicWriteTest, CreatesAndReplacesKeepingPermissions) {
  const fs::path target = dir_ / "TRACE.PRE";
  const std::string first("first\0\r\n\x1A", 9);
  common::FileResult r = common::WriteFileAtomically(target.string(), first);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.ioError, common::kIoOk);
  EXPECT_EQ(Read(target), first);

  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  r = common::WriteFileAtomically(target.string(), "second, shorter");
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(Read(target), "second, shorter");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(EntryCount(), 1u) << "no temporary left behind";

  ASSERT_TRUE(common::WriteFileAtomically(target.string(), "").ok);
  EXPECT_EQ(fs::file_size(target), 0u);
}

TEST_F(AtomicWriteTest, FailuresNameFileAndCauseAndLeaveNothing) {
  const std::string missing = (dir_ / "no_such_dir" / "LUSTR.OPT").string();
  common::FileResult r = common::WriteFileAtomically(missing, "data");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.ioError, common::kIoPathNotFound);
  EXPECT_EQ(r.message, "Cannot write " + missing + ": path not found");

  const fs::path blocker = dir_ / "FILE";
  std::ofstream(blocker) << "x";
  r = common::WriteFileAtomically((blocker / "LUSTR.OPT").string(), "data");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.ioError, common::kIoPathNotFound) << "a file used as a directory";

  const fs::path sub = dir_ / "SUB";
  fs::create_directory(sub);
  r = common::WriteFileAtomically(sub.string(), "data");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.ioError, common::kIoAccessDenied) << "the target is a directory";
  EXPECT_TRUE(fs::is_directory(sub));

  EXPECT_FALSE(common::WriteFileAtomically("", "data").ok);
  EXPECT_EQ(EntryCount(), 2u) << "only FILE and SUB";
}

// Runs in the death test's child: writes too much under a 4 KiB file size
// limit and reports through the exit code whether the failure was told right.
[[noreturn]] void WriteOverLimit(const std::string& target) {
  std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit {};
  limit.rlim_cur = 4096;
  limit.rlim_max = 4096;
  setrlimit(RLIMIT_FSIZE, &limit);
  const common::FileResult r = common::WriteFileAtomically(target, std::string(100000, 'n'));
  const bool good =
      !r.ok && r.ioError == common::kIoDiskWrite && r.message == "Cannot write " + target + ": file too large";
  std::exit(good ? 7 : 1);
}

TEST_F(AtomicWriteTest, WriteFailureKeepsTheOldFile) {
  // A file size limit makes the writes fail part-way, like a full disk.
  const fs::path target = dir_ / "TRACE.PRE";
  std::ofstream(target, std::ios::binary) << "good old contents";
  EXPECT_EXIT(WriteOverLimit(target.string()), ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(Read(target), "good old contents");
  EXPECT_EQ(EntryCount(), 1u) << "the temporary was removed";
}

mode_t ModeOf(const fs::path& p) {
  struct stat info {};
  return stat(p.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Runs body in a child process with the umask given, as the unprivileged
// user nobody when asked (needs root; the caller skips otherwise), and
// returns the child's exit code, 0 for success.
int InChild(mode_t mask, bool asNobody, const std::function<bool()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    umask(mask);
    if (asNobody && (setgroups(0, nullptr) != 0 || setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
                     setresuid(kNobody, kNobody, kNobody) != 0)) {
      _exit(3);
    }
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// A process id that was running a moment ago and is gone now.
pid_t DeadPid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// Modes: a new file gets 0666 less the umask, an existing one keeps its own,
// whatever the umask.
TEST_F(AtomicWriteTest, NewFilesFollowTheUmaskExistingFilesKeepTheirMode) {
  struct Case {
    const char* name;
    mode_t umask;
    int oldMode;  // -1: no file before
    mode_t expected;
  };
  const Case cases[] = {
      {"NEW077", 077, -1, 0600},   {"NEW022", 022, -1, 0644}, {"NEW000", 0, -1, 0666},
      {"OLD640", 077, 0640, 0640}, {"OLD755", 0, 0755, 0755}, {"OLD604", 022, 0604, 0604},
  };
  for (const Case& c : cases) {
    const fs::path target = dir_ / c.name;
    if (c.oldMode >= 0) {
      std::ofstream(target) << "old";
      ASSERT_EQ(chmod(target.c_str(), static_cast<mode_t>(c.oldMode)), 0);
    }
    EXPECT_EQ(InChild(c.umask, false, [&] { return common::WriteFileAtomically(target.string(), "new").ok; }), 0)
        << c.name;
    EXPECT_EQ(Read(target), "new") << c.name;
    EXPECT_EQ(ModeOf(target), c.expected) << c.name;
  }
}

// A save through a symbolic link replaces the link's target and keeps the
// link: a shared scene or options file gets the new data.
TEST_F(AtomicWriteTest, SymbolicLinksAreFollowedAndKept) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link name, what it points at
    std::string target;                                      // the file that must receive the data, under dir_
    bool targetExists;
  };
  const Case cases[] = {
      {"relative", {{"TRACE.PRE", "shared/scene.pre"}}, "shared/scene.pre", true},
      {"absolute", {{"TRACE.PRE", "@/shared/scene.pre"}}, "shared/scene.pre", true},
      {"chain", {{"TRACE.PRE", "hop"}, {"hop", "shared/scene.pre"}}, "shared/scene.pre", true},
      {"relative_to_the_link", {{"TRACE.PRE", "shared/hop"}, {"shared/hop", "scene.pre"}}, "shared/scene.pre", true},
      {"dangling", {{"TRACE.PRE", "shared/new.pre"}}, "shared/new.pre", false},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "shared");
    if (c.targetExists) {
      std::ofstream(dir_ / c.target) << "old";
      ASSERT_EQ(chmod((dir_ / c.target).c_str(), 0604), 0);
    }
    for (const auto& [link, to] : c.links) {
      const std::string pointee = to[0] == '@' ? dir_.string() + to.substr(1) : to;
      fs::create_symlink(pointee, dir_ / link);
    }
    const common::FileResult r = common::WriteFileAtomically((dir_ / "TRACE.PRE").string(), "new data");
    ASSERT_TRUE(r.ok) << c.name << ": " << r.message;
    EXPECT_TRUE(fs::is_symlink(dir_ / "TRACE.PRE")) << c.name;
    EXPECT_EQ(Read(dir_ / c.target), "new data") << c.name;
    EXPECT_EQ(Read(dir_ / "TRACE.PRE"), "new data") << c.name;
    if (c.targetExists) {
      EXPECT_EQ(ModeOf(dir_ / c.target), 0604u) << c.name;
    }
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) names.push_back(e.path().filename().string());
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.find(".tmp") != std::string::npos; }),
              0)
        << c.name << ": a temporary was left";
  }
}

// A FIFO, a device or a socket under the name is refused before anything is
// opened or written; a link to /dev/null does not become a file of the
// device's mode, and the device is left as it was.
TEST_F(AtomicWriteTest, SpecialFilesAreRefusedAndLeftAlone) {
  const fs::path fifo = dir_ / "FIFO.OPT";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(fifo, dir_ / "TOFIFO.OPT");
  fs::create_symlink("/dev/null", dir_ / "NULL.OPT");
  const fs::path sock = dir_ / "SOCK.OPT";
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, sock.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
  const mode_t nullMode = ModeOf("/dev/null");

  for (const char* name : {"FIFO.OPT", "TOFIFO.OPT", "NULL.OPT", "SOCK.OPT"}) {
    const std::string path = (dir_ / name).string();
    const common::FileResult r = common::WriteFileAtomically(path, "options");
    EXPECT_FALSE(r.ok) << name;
    EXPECT_EQ(r.ioError, common::kIoAccessDenied) << name;
    EXPECT_EQ(r.message, "Cannot write " + path + ": not a regular file") << name;
    EXPECT_EQ(common::CheckWritableName(path).message, r.message) << name << ": refused before any work";
  }
  close(s);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(dir_ / "NULL.OPT"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(ModeOf("/dev/null"), nullMode);
  EXPECT_EQ(EntryCount(), 4u) << "no temporary left behind";
}

TEST(FileOpenTest, ReadingAndAppendingTakeOnlyRegularFiles) {
  const test_support::ScratchDir scratch("file_open_special");
  const fs::path dir = scratch.path();
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::ofstream(dir / "plain") << "text";
  struct Case {
    std::string path;
    int flags;
    int err;  // 0: opens
  };
  const Case cases[] = {
      {(dir / "fifo").string(), O_RDONLY, common::kErrNotRegularFile},
      {(dir / "fifo").string(), O_WRONLY | O_APPEND | O_CREAT, common::kErrNotRegularFile},
      {"/dev/zero", O_RDONLY, common::kErrNotRegularFile},
      {"/dev/full", O_WRONLY | O_APPEND | O_CREAT, common::kErrNotRegularFile},
      {dir.string(), O_RDONLY, EISDIR},
      {(dir / "missing").string(), O_RDONLY, ENOENT},
      {(dir / "plain").string(), O_RDONLY, 0},
      {(dir / "created").string(), O_WRONLY | O_APPEND | O_CREAT, 0},
  };
  for (const Case& c : cases) {
    int err = 0;
    const int fd = common::OpenRegularFile(c.path, c.flags, err);
    if (c.err == 0) {
      EXPECT_GE(fd, 0) << c.path << ": " << std::strerror(err);
      EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << c.path << ": blocking again once open";
      close(fd);
    } else {
      EXPECT_EQ(fd, -1) << c.path;
      EXPECT_EQ(err, c.err) << c.path;
    }
  }
  fs::remove_all(dir);
}

// This process's PID namespace (its inode) and boot id (hexadecimal digits
// only), as a temporary's name carries them.
std::string PidNamespace() {
  struct stat info {};
  return stat("/proc/self/ns/pid", &info) == 0 ? std::to_string(info.st_ino) : "";
}
std::string BootId() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(in, id);
  id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
  return id;
}

// Killed saves leave their temporaries; the next save in the directory
// removes those of this PID namespace and this boot whose process is gone,
// and nothing else: the same process id in a container sharing the
// directory, or before a reboot, may be a live writer, and a temporary
// named as earlier versions did cannot tell.
TEST_F(AtomicWriteTest, LeftoversOfGoneProcessesAreRemoved) {
  const std::string ns = PidNamespace();
  const std::string boot = BootId();
  if (ns.empty() || boot.size() != 32) GTEST_SKIP() << "no /proc to tell the namespace and the boot";
  const std::string dead = std::to_string(DeadPid());
  const std::string alive = std::to_string(getppid());
  const std::string otherNs = std::to_string(std::stoull(ns) + 1);
  std::string otherBoot = boot;
  otherBoot[0] = otherBoot[0] == '0' ? '1' : '0';
  const std::string ours = ".lustr-" + ns + "-" + boot + "-";
  const std::vector<std::string> removed = {ours + dead + "-0.tmp", ours + dead + "-17.tmp"};
  const std::vector<std::string> kept = {
      ours + alive + "-0.tmp",
      ".lustr-" + otherNs + "-" + boot + "-" + dead + "-0.tmp",  // a container's
      ".lustr-" + ns + "-" + otherBoot + "-" + dead + "-0.tmp",  // an earlier boot's
      ".lustr-" + dead + "-0.tmp",                               // unattributable, as earlier versions named them
      "TRACE.PRE.tmp" + dead,
      "TRACE.PRE.tmp" + dead + "_3",
      ours + dead + ".tmp",
      ours + dead + "-1.tmp.keep",
      ours + dead + "-1-2.tmp",
  };
  for (const auto& n : removed) std::ofstream(dir_ / n) << "partial";
  for (const auto& n : kept) std::ofstream(dir_ / n) << "someone's";
  ASSERT_TRUE(common::WriteFileAtomically((dir_ / "TRACE.PRE").string(), "scene").ok);
  for (const auto& n : removed) EXPECT_FALSE(fs::exists(dir_ / n)) << n;
  for (const auto& n : kept) EXPECT_TRUE(fs::exists(dir_ / n)) << n;
  EXPECT_EQ(EntryCount(), kept.size() + 1);
}

// A save killed at its write leaves a temporary that names this namespace
// and this boot, so the next save can tell it and remove it.
TEST_F(AtomicWriteTest, AKilledSavesTemporaryIsRemovedByTheNext) {
  const std::string ns = PidNamespace();
  const std::string boot = BootId();
  if (ns.empty() || boot.size() != 32) GTEST_SKIP() << "no /proc to tell the namespace and the boot";
  const fs::path target = dir_ / "TRACE.PRE";
  std::ofstream(target) << "old";
  // The child's writes stop at a 4 KiB file size limit by a SIGXFSZ kill.
  const pid_t pid = fork();
  if (pid == 0) {
    struct rlimit limit {};
    limit.rlim_cur = 4096;
    limit.rlim_max = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    common::WriteFileAtomically(target.string(), std::string(100000, 'n'));
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not killed";
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_)) {
    if (e.path() != target) left.push_back(e.path().filename().string());
  }
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].starts_with(".lustr-" + ns + "-" + boot + "-" + std::to_string(pid) + "-")) << left[0];
  EXPECT_TRUE(left[0].ends_with(".tmp")) << left[0];
  ASSERT_TRUE(common::WriteFileAtomically(target.string(), "new").ok);
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(EntryCount(), 1u);
}

// A loop of links, or a chain longer than the kernel follows, is refused as
// the kernel refuses it, and the links stay as they are; a chain of 40 is
// followed.
TEST_F(AtomicWriteTest, LinkLoopsAndOverlongChainsAreRefused) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;
    bool ok;
  };
  auto chain = [](int n) {
    std::vector<std::pair<std::string, std::string>> links;
    for (int i = 0; i < n; ++i) {
      links.emplace_back(i == 0 ? "OUT" : "L" + std::to_string(i), i + 1 == n ? "FILE" : "L" + std::to_string(i + 1));
    }
    return links;
  };
  const Case cases[] = {
      {"loop", {{"OUT", "B"}, {"B", "OUT"}}, false},
      {"itself", {{"OUT", "OUT"}}, false},
      {"loop_further_on", {{"OUT", "B"}, {"B", "C"}, {"C", "B"}}, false},
      {"chain_of_41", chain(41), false},
      {"chain_of_40", chain(40), true},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "FILE") << "old";
    for (const auto& [link, to] : c.links) fs::create_symlink(to, dir_ / link);
    const std::string path = (dir_ / "OUT").string();
    const common::FileResult r = common::WriteFileAtomically(path, "new");
    EXPECT_EQ(r.ok, c.ok) << c.name;
    if (!c.ok) {
      EXPECT_EQ(r.message, "Cannot write " + path + ": too many levels of symbolic links") << c.name;
      EXPECT_EQ(r.ioError, common::kIoPathNotFound) << c.name;
      EXPECT_EQ(common::CheckWritableName(path).message, r.message) << c.name << ": refused before any work";
    }
    for (const auto& [link, to] : c.links) {
      EXPECT_TRUE(fs::is_symlink(dir_ / link)) << c.name << ": " << link;
      EXPECT_EQ(fs::read_symlink(dir_ / link), to) << c.name << ": " << link;
    }
    EXPECT_EQ(Read(dir_ / "FILE"), c.ok ? "new" : "old") << c.name;
    EXPECT_EQ(EntryCount(), c.links.size() + 1) << c.name << ": no temporary left";
  }
}

// The set-user-id, set-group-id and sticky bits of a replaced file stay,
// for the file's owner and for root saving another user's file (whose
// change of owner would clear them).
TEST_F(AtomicWriteTest, ReplacementKeepsAllTwelveModeBits) {
  struct Case {
    const char* name;
    mode_t mode;
    bool nobodysFile;  // owned by nobody, saved by root
  };
  const Case cases[] = {
      {"SETUID", 04755, false}, {"SETGID", 02750, false},        {"STICKY", 01644, false},
      {"ALL", 07777, false},    {"NOBODYS_SETUID", 04755, true}, {"NOBODYS_SETGID", 02775, true},
  };
  for (const Case& c : cases) {
    if (c.nobodysFile && geteuid() != 0) continue;
    const fs::path target = dir_ / c.name;
    std::ofstream(target) << "old";
    if (c.nobodysFile) {
      ASSERT_EQ(chown(target.c_str(), kNobody, kNogroup), 0);
    }
    ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
    ASSERT_EQ(ModeOf(target), c.mode) << c.name;
    const common::FileResult r = common::WriteFileAtomically(target.string(), "new");
    ASSERT_TRUE(r.ok) << c.name << ": " << r.message;
    EXPECT_EQ(Read(target), "new") << c.name;
    EXPECT_EQ(ModeOf(target), c.mode) << c.name;
  }
}

// The temporary's name does not grow with the target's: every name the file
// system takes can be saved.
TEST_F(AtomicWriteTest, NamesUpToTheFileSystemsLimitCanBeSaved) {
  for (const std::size_t length : {200u, 247u, 250u, 251u, 255u}) {
    const fs::path target = dir_ / std::string(length, 'N');
    const common::FileResult r = common::WriteFileAtomically(target.string(), "x");
    EXPECT_TRUE(r.ok) << length << ": " << r.message;
    EXPECT_EQ(Read(target), "x") << length;
    fs::remove(target);
  }
  EXPECT_EQ(EntryCount(), 0u);
}

// A directory that takes no new name (as an unprivileged user, since root
// writes anywhere): a writable file in it is written in place, keeping its
// inode and mode; a file that cannot be written, or no file, is refused and
// nothing changes.
TEST_F(AtomicWriteTest, ReadOnlyDirectoryWritesAWritableFileInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as the user nobody";
  struct Case {
    const char* name;
    int oldMode;  // -1: no file
    bool ok;
  };
  const Case cases[] = {
      {"WRITABLE.OPT", 0666, true},
      {"READONLY.OPT", 0644, false},  // owned by root, so read-only for nobody
      {"MISSING.OPT", -1, false},
  };
  const fs::path ro = dir_ / "ro";
  fs::create_directory(ro);
  for (const Case& c : cases) {
    if (c.oldMode >= 0) {
      std::ofstream(ro / c.name) << "the old options, longer than the new";
      ASSERT_EQ(chmod((ro / c.name).c_str(), static_cast<mode_t>(c.oldMode)), 0);
    }
  }
  ASSERT_EQ(chmod(ro.c_str(), 0555), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  for (const Case& c : cases) {
    const fs::path target = ro / c.name;
    struct stat before {};
    const bool existed = stat(target.c_str(), &before) == 0;
    const int code = InChild(022, true, [&] {
      const common::FileResult r = common::WriteFileAtomically(target.string(), "new");
      return r.ok == c.ok && (r.ok || r.message == "Cannot write " + target.string() + ": access denied");
    });
    EXPECT_EQ(code, 0) << c.name;
    struct stat after {};
    EXPECT_EQ(stat(target.c_str(), &after) == 0, existed) << c.name;
    if (existed) {
      EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
      EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
      EXPECT_EQ(Read(target), c.ok ? "new" : "the old options, longer than the new") << c.name;
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(ro), fs::directory_iterator()), 2);
  chmod(ro.c_str(), 0755);
}

// An existing file owned by another user keeps its owner when root saves it.
TEST_F(AtomicWriteTest, ReplacementKeepsTheOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  const fs::path target = dir_ / "LUSTR.OPT";
  std::ofstream(target) << "old";
  ASSERT_EQ(chown(target.c_str(), kNobody, kNogroup), 0);
  ASSERT_TRUE(common::WriteFileAtomically(target.string(), "new").ok);
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_gid, kNogroup);
}

// In a sticky directory that everyone may write (as /tmp), the rename over
// another user's file is refused: a file this user may write is written in
// place, as in a read-only directory; one the user may not write is
// refused; the user's own file is replaced as anywhere.
TEST_F(AtomicWriteTest, StickyDirectoryWritesAnotherUsersWritableFileInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as the user nobody";
  struct Case {
    const char* name;
    mode_t mode;
    bool nobodys;
    bool ok;
  };
  const Case cases[] = {
      {"SHARED.OPT", 0666, false, true},
      {"ROOTS.OPT", 0644, false, false},
      {"OWN.OPT", 0644, true, true},
  };
  const fs::path tmp = dir_ / "tmp";
  fs::create_directory(tmp);
  ASSERT_EQ(chmod(tmp.c_str(), 01777), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  for (const Case& c : cases) {
    const fs::path target = tmp / c.name;
    std::ofstream(target) << "the old options, longer than the new";
    if (c.nobodys) {
      ASSERT_EQ(chown(target.c_str(), kNobody, kNogroup), 0);
    }
    ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
    struct stat before {};
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    const int code = InChild(022, true, [&] {
      const common::FileResult r = common::WriteFileAtomically(target.string(), "new");
      return r.ok == c.ok && (r.ok || r.message == "Cannot write " + target.string() + ": access denied");
    });
    EXPECT_EQ(code, 0) << c.name;
    struct stat after {};
    ASSERT_EQ(stat(target.c_str(), &after), 0) << c.name;
    EXPECT_EQ(Read(target), c.ok ? "new" : "the old options, longer than the new") << c.name;
    EXPECT_EQ(after.st_uid, before.st_uid) << c.name;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
    if (!c.nobodys) {
      EXPECT_EQ(after.st_ino, before.st_ino) << c.name << ": written in place";
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp), fs::directory_iterator()), 3) << "no temporary left";
}

// The protected-symlinks rule, whatever the system's setting: in a sticky
// directory that everyone may write, root follows a link only when the
// link's owner is the directory's owner or root; another user's link there
// would otherwise let that user aim root's save at any file.
TEST_F(AtomicWriteTest, StickyDirectoryFollowsOnlyLinksOfItsOwnerOrTheUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give links and directories away";
  struct Case {
    const char* name;
    mode_t dirMode;
    bool dirNobodys;
    bool linkNobodys;
    bool ok;
  };
  const Case cases[] = {
      {"other_users_link", 01777, false, true, false},    {"own_link", 01777, false, false, true},
      {"directory_owners_link", 01777, true, true, true}, {"not_sticky", 0777, false, true, true},
      {"not_world_writable", 01775, false, true, true},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "tmp");
    fs::create_directories(dir_ / "etc");
    const fs::path victim = dir_ / "etc" / "passwd";
    std::ofstream(victim) << "root's";
    const fs::path link = dir_ / "tmp" / "out.png";
    fs::create_symlink(victim, link);
    if (c.linkNobodys) {
      ASSERT_EQ(lchown(link.c_str(), kNobody, kNogroup), 0);
    }
    if (c.dirNobodys) {
      ASSERT_EQ(chown((dir_ / "tmp").c_str(), kNobody, kNogroup), 0);
    }
    ASSERT_EQ(chmod((dir_ / "tmp").c_str(), c.dirMode), 0);
    const common::FileResult r = common::WriteFileAtomically(link.string(), "new");
    EXPECT_EQ(r.ok, c.ok) << c.name;
    if (!c.ok) {
      EXPECT_EQ(r.message, "Cannot write " + link.string() + ": access denied") << c.name;
      EXPECT_EQ(common::CheckWritableName(link.string()).message, r.message) << c.name;
    }
    EXPECT_EQ(Read(victim), c.ok ? "new" : "root's") << c.name;
    EXPECT_TRUE(fs::is_symlink(link)) << c.name;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "tmp"), fs::directory_iterator()), 1) << c.name;
  }
  // The rule holds at every hop of a chain: a good first link cannot lead
  // through another user's link in such a directory.
  fs::remove_all(dir_);
  fs::create_directories(dir_ / "tmp");
  std::ofstream(dir_ / "victim") << "root's";
  fs::create_symlink(dir_ / "victim", dir_ / "tmp" / "hop");
  ASSERT_EQ(lchown((dir_ / "tmp" / "hop").c_str(), kNobody, kNogroup), 0);
  ASSERT_EQ(chmod((dir_ / "tmp").c_str(), 01777), 0);
  fs::create_symlink(dir_ / "tmp" / "hop", dir_ / "OUT");
  EXPECT_FALSE(common::WriteFileAtomically((dir_ / "OUT").string(), "new").ok);
  EXPECT_EQ(Read(dir_ / "victim"), "root's");
}

TEST(CheckWritableNameTest, TellsAMissingDirectoryBeforeAnyWork) {
  const test_support::ScratchDir scratch("check_writable");
  const fs::path dir = scratch.path();
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "file") << "x";
  struct Case {
    std::string path;
    int ioError;  // kIoOk: a save may go ahead
  };
  const Case cases[] = {
      {(dir / "sub" / "NEW.PRE").string(), common::kIoOk},
      {(dir / "file").string(), common::kIoOk},
      {(dir / "missing" / "NEW.PRE").string(), common::kIoPathNotFound},
      {(dir / "file" / "NEW.PRE").string(), common::kIoPathNotFound},
      {(dir / "sub").string(), common::kIoAccessDenied},
      {"", common::kIoFileNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(common::CheckWritableName(c.path).ioError, c.ioError) << c.path;
  }
  fs::remove_all(dir);
}

}  // namespace
