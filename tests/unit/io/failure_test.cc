/*
 * Checks the two mappings behind error reports: from a failure number to its text, and from an
 * operating system error to a failure number. The second takes the file operation as well as
 * errno, since one errno can need different numbers when a file is opened and when it is written.
 * Both tests loop over case tables with EXPECT, so a run reports each wrong row instead of
 * stopping at the first.
 */
#include "io/failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

namespace qz {
namespace {

TEST(Failure, EveryNumberHasItsMessageAndPlacesDiffer) {
  const std::pair<int, const char*> messages[] = {
      {14, "Out of string space"}, {52, "Bad file name or number"}, {53, "File not found"},
      {54, "Bad file mode"},       {55, "File already open"},       {57, "Device I/O error"},
      {61, "Disk full"},           {62, "Input past end of file"},  {64, "Bad file name"},
      {67, "Too many files"},      {68, "Device unavailable"},      {70, "Permission denied"},
      {71, "Disk not ready"},      {72, "Disk-media error"},        {75, "Path/File access error"},
      {76, "Path not found"},
  };
  for (const auto& [number, message] : messages) EXPECT_EQ(failureMessage(number), message) << number;
  // For a number outside the list, failureMessage returns an empty string, while failureText and
  // what() supply the fallback text.
  EXPECT_EQ(failureMessage(99), "");
  EXPECT_EQ(failureText(99), "Unprintable error") << "a number without a message, as every report shows it";
  for (const auto& [number, message] : messages) EXPECT_EQ(failureText(number), message) << number;
  EXPECT_STREQ(Failure(99, Where::current()).what(), "Unprintable error");
  // Both objects carry 53, so only the place where each is built can make their locations differ.
  Failure a(53, Where::current());
  Failure b(53, Where::current());
  EXPECT_NE(a.location(), b.location());
  // Nine characters with a colon at index 4 leave four on either side of it.
  EXPECT_EQ(a.location().size(), 9u);
  EXPECT_EQ(a.location()[4], ':');
  EXPECT_EQ(a.location().find_first_not_of("0123456789ABCDEF:"), std::string::npos);
}

TEST(Failure, OperatingSystemErrorsToNumbers) {
  // ENOSPC shows why op matters: Write gives kDiskFull, OpenWrite gives kTooManyFiles.
  struct Case {
    int err;
    FileOp op;
    int number;
  } cases[] = {
      {ENOENT, FileOp::OpenRead, kFileNotFound},
      {ENOENT, FileOp::OpenWrite, kPathNotFound},
      {ENOTDIR, FileOp::OpenRead, kPathNotFound},
      {EACCES, FileOp::OpenWrite, kPathFileAccessError},
      {EPERM, FileOp::OpenRead, kPathFileAccessError},
      {EISDIR, FileOp::OpenWrite, kPathFileAccessError},
      {EROFS, FileOp::OpenWrite, kPermissionDenied},
      {ETXTBSY, FileOp::OpenWrite, kPermissionDenied},
      {EBUSY, FileOp::OpenRead, kPermissionDenied},
      {EWOULDBLOCK, FileOp::OpenWrite, kPermissionDenied},
      {EMFILE, FileOp::OpenRead, kTooManyFiles},
      {ENFILE, FileOp::OpenWrite, kTooManyFiles},
      {ENAMETOOLONG, FileOp::OpenRead, kBadFileName},
      {EIO, FileOp::Write, kDeviceIoError},
      {EIO, FileOp::Read, kDiskMediaError},
      {ENOMEDIUM, FileOp::OpenRead, kDiskNotReady},
      {ENOMEDIUM, FileOp::OpenWrite, kDiskNotReady},
      {ENXIO, FileOp::OpenWrite, kPathFileAccessError},
      {ENOSPC, FileOp::Write, kDiskFull},
      {EDQUOT, FileOp::Write, kDiskFull},
      {EDQUOT, FileOp::OpenWrite, kTooManyFiles},
      {ELOOP, FileOp::OpenRead, kPathFileAccessError},
      {ELOOP, FileOp::OpenWrite, kPathFileAccessError},
      {EFBIG, FileOp::Write, kDiskFull},
      {ENOSPC, FileOp::OpenWrite, kTooManyFiles},
      {EINVAL, FileOp::OpenRead, kFileNotFound},
      {EINVAL, FileOp::Write, kDeviceIoError},
  };
  // The message prints errno alone, so for one listed several times compare the expected numbers
  // to find the row.
  for (const auto& c : cases) EXPECT_EQ(failureForErrno(c.err, c.op), c.number) << c.err;
}

}  // namespace
}  // namespace qz
