/*
 * Checks how an errno value, read together with a writing flag, becomes a numeric I/O error code,
 * and how codes and causes become message text.
 */
#include "common/io_error.h"

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(IoErrorTest, ErrnoMapping) {
  struct Case {
    int err;
    bool writing;
    int expected;
  };
  // The flag decides EIO and EINVAL, 101 when writing and 100 when reading, so each has two rows;
  // EFBIG gives 101 even with the flag false.
  const Case cases[] = {
      {ENOENT, false, 2},
      {ENOTDIR, true, 3},
      {EACCES, true, 5},
      {EPERM, false, 5},
      {EROFS, true, 5},
      {ENOSPC, true, 101},
      {EDQUOT, true, 101},
      {EFBIG, false, 101},
      {EIO, true, 101},
      {EIO, false, 100},
      {EINVAL, false, 100},
      {EINVAL, true, 101},
      {common::kErrNotRegularFile, true, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(common::IoErrorFromErrno(c.err, c.writing), c.expected)
        << "errno " << c.err << (c.writing ? " writing" : " reading");
  }
  EXPECT_EQ(common::IoErrorText(common::kIoPathNotFound), "path not found");
  EXPECT_EQ(common::IoCauseText(ENOSPC, true), "disk full");
  EXPECT_EQ(common::IoCauseText(EIO, true), "disk write error");
  EXPECT_EQ(common::IoCauseText(common::kErrNotRegularFile, false), "not a regular file");
}

}  // namespace
