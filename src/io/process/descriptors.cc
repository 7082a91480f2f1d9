/*
 * Compares the open-file limit with a threshold, and reopens a terminal through /proc as a second
 * descriptor that the caller must close.
 */
#include "io/process/descriptors.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace qz {

bool descriptorsToSpare() {
  constexpr rlim_t kSpareEnough = 64;
  struct rlimit files {};
  // The soft limit alone decides, not how many descriptors are in use: 64 passes, 63 does not.
  return getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur >= kSpareEnough;
}

int nonBlockingTwin(int fd) {
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  // A dup would share its status flags with fd; opening the path anew keeps O_NONBLOCK to the
  // twin.
  int twin = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (twin < 0) return -1;
  struct stat first {
  }, again{};
  if (fstat(fd, &first) != 0 || fstat(twin, &again) != 0 || !S_ISCHR(again.st_mode) || first.st_rdev != again.st_rdev) {
    ::close(twin);
    return -1;
  }
  return twin;
}

}  // namespace qz
