// Offsets past 2 GiB, as a command file of many names reaches: on a 32-bit
// machine built with 32-bit offsets, the open of such a file is refused
// (EOVERFLOW), a write across 2^31 fails as a full disk (EFBIG) and a read
// across it fails too. The files are sparse, and the test's limit on file
// size (a little past 2^31) bounds what a wrong build could write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "test_support.h"

namespace qz {
namespace {

constexpr std::int64_t kTwoGiB = std::int64_t{1} << 31;
constexpr std::int64_t kLimit = kTwoGiB + (64 << 10);

// The offsets are set here with the 64-bit calls whatever the build's off_t,
// so the test itself holds on every build and only the disk is on trial.
class LargeOffsets : public test::ScratchDir {
 protected:
  void SetUp() override {
    test::ScratchDir::SetUp();
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before_), 0);
    struct rlimit past {
      static_cast<rlim_t>(kLimit), before_.rlim_max
    };
    if (before_.rlim_max != RLIM_INFINITY && before_.rlim_max < past.rlim_cur) {
      GTEST_SKIP() << "the file size limit (" << before_.rlim_max << " bytes) is below 2 GiB";
    }
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &past), 0);
  }
  void TearDown() override {
    setrlimit(RLIMIT_FSIZE, &before_);
    test::ScratchDir::TearDown();
  }
  // A sparse file of size bytes, with bytes at offset.
  void makeFile(const char* name, std::int64_t size, std::int64_t offset = 0, const std::string& bytes = "") {
    int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_LARGEFILE, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate64(fd, size), 0);
    if (!bytes.empty()) {
      ASSERT_EQ(::pwrite64(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
    }
    ::close(fd);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  struct rlimit before_ {};
};

TEST_F(LargeOffsets, AFileLongerThan2GiBIsOpenedForReadingAndWriting) {
  makeFile("BIG.CMD", kTwoGiB + 4096);
  Disk& disk = test::realDisk();
  for (bool writing : {false, true}) {
    bool created = false;
    int fd = writing ? disk.openWrite(path("BIG.CMD"), created) : disk.openRead(path("BIG.CMD"));
    EXPECT_GE(fd, 0) << (writing ? "for writing: " : "for reading: ") << -fd;
    if (fd >= 0) disk.close(fd);
  }
}

TEST_F(LargeOffsets, BytesAcross2GiBAreWrittenAndReadBack) {
  const std::string line = "DOWNLOAD \"NAME.ZIP\"\r\n";  // starts 8 bytes before 2^31
  Disk& disk = test::realDisk();
  bool created = false;
  int fd = disk.openWrite(path("BIG.CMD"), created);
  ASSERT_GE(fd, 0) << -fd;
  ASSERT_EQ(::lseek64(fd, kTwoGiB - 8, SEEK_SET), kTwoGiB - 8);
  EXPECT_EQ(disk.write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  EXPECT_EQ(::lseek64(fd, 0, SEEK_CUR), kTwoGiB - 8 + static_cast<std::int64_t>(line.size()));
  disk.close(fd);

  makeFile("READ.CMD", kTwoGiB + 4096, kTwoGiB - 8, line);
  fd = disk.openRead(path("READ.CMD"));
  ASSERT_GE(fd, 0) << -fd;
  ASSERT_EQ(::lseek64(fd, kTwoGiB - 8, SEEK_SET), kTwoGiB - 8);
  std::string back(line.size(), '\0');
  EXPECT_EQ(disk.read(fd, back.data(), back.size()), static_cast<ssize_t>(back.size()));
  EXPECT_EQ(back, line);
  disk.close(fd);
}

}  // namespace
}  // namespace qz
