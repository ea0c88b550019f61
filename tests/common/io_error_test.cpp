#include "common/io_error.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(IoErrorTest, ErrnoMapping) {
  struct Case {
    int err;
    bool writing;
    int expected;
  };
  const Case cases[] = {
      {ENOENT, false, 2},  {ENOTDIR, true, 3}, {EACCES, true, 5},  {EPERM, false, 5},
      {EROFS, true, 5},    {ENOSPC, true, 101}, {EDQUOT, true, 101}, {EFBIG, false, 101},
      {EIO, true, 101},    {EIO, false, 100},  {EINVAL, false, 100}, {EINVAL, true, 101},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(common::IoErrorFromErrno(c.err, c.writing), c.expected)
        << "errno " << c.err << (c.writing ? " writing" : " reading");
  }
  EXPECT_EQ(common::IoErrorText(common::kIoPathNotFound), "path not found");
  EXPECT_EQ(common::IoCauseText(ENOSPC, true), "disk full");
  EXPECT_EQ(common::IoCauseText(EIO, true), "disk write error");
}

class AtomicWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) / (std::string("atomic_") + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Names in the directory other than the ones given: leftover temporaries.
  std::size_t EntryCount() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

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
  const bool good = !r.ok && r.ioError == common::kIoDiskWrite &&
                    r.message == "Cannot write " + target + ": file too large";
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

}  // namespace
