// The second, non-blocking opening of a terminal, and its refusal of what is
// no terminal.
#include "io/process/descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qz {
namespace {

// Descriptors closed at the end of the scope, whatever the test saw.
struct Closing {
  int fd = -1;
  ~Closing() {
    if (fd >= 0) ::close(fd);
  }
};

TEST(NonBlockingTwin, ATerminalIsOpenedAgainNonBlockingWithItsOwnFlags) {
  Closing master{::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)};
  ASSERT_GE(master.fd, 0);
  ASSERT_EQ(::grantpt(master.fd), 0);
  ASSERT_EQ(::unlockpt(master.fd), 0);
  const char* name = ::ptsname(master.fd);
  ASSERT_NE(name, nullptr);
  Closing side{::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC)};
  ASSERT_GE(side.fd, 0);

  Closing twin{nonBlockingTwin(side.fd)};
  ASSERT_GE(twin.fd, 0);
  EXPECT_NE(twin.fd, side.fd);
  struct stat a {
  }, b{};
  ASSERT_EQ(fstat(side.fd, &a), 0);
  ASSERT_EQ(fstat(twin.fd, &b), 0);
  EXPECT_EQ(a.st_rdev, b.st_rdev);
  EXPECT_NE(fcntl(twin.fd, F_GETFL) & O_NONBLOCK, 0);
  // The open file the shell shares keeps blocking.
  EXPECT_EQ(fcntl(side.fd, F_GETFL) & O_NONBLOCK, 0);
}

TEST(NonBlockingTwin, WhatIsNoTerminalHasNone) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  Closing in{ends[0]}, out{ends[1]};
  struct Case {
    const char* what;
    int fd;
  } cases[] = {
      {"a pipe", out.fd},
      {"a descriptor that is not open", -1},
  };
  for (const auto& c : cases) {
    Closing twin{nonBlockingTwin(c.fd)};
    EXPECT_EQ(twin.fd, -1) << c.what;
  }
}

}  // namespace
}  // namespace qz
