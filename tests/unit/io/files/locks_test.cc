// A file another program has open for writing, locked, is not read: a
// configuration half written by another run is never taken for a whole one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "io/failure.h"
#include "io/files/file_slot.h"
#include "test_support.h"

namespace qz {
namespace {

using Locks = test::ScratchDir;

TEST_F(Locks, AFileLockedByAWriterIsNotRead) {
  writeFile("QUILLZAP.CFG", "a\r\nb\r\nc\r\nd\r\ne\r\n");
  int writer = ::open("QUILLZAP.CFG", O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(flock(writer, LOCK_EX | LOCK_NB), 0);
  FileSlot slot(test::realDisk());
  EXPECT_EQ(test::failureOf([&] { slot.openForReading("QUILLZAP.CFG"); }), kPermissionDenied);
  EXPECT_EQ(test::failureOf([&] { slot.openForWriting("QUILLZAP.CFG"); }), kPermissionDenied);
  ASSERT_EQ(flock(writer, LOCK_UN), 0);
  EXPECT_EQ(test::failureOf([&] {
              slot.openForReading("QUILLZAP.CFG");
              slot.close();
            }),
            0)
      << "once the writer is done, it is read";
  ::close(writer);
}

}  // namespace
}  // namespace qz
