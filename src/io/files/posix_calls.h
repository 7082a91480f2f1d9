// The POSIX side's reads and writes: a call a signal interrupted before it
// moved a byte is made again, so the disk seam never answers EINTR.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace qz::posix {

inline ssize_t readAgainOnInterrupt(int fd, char* buf, size_t n) {
  for (;;) {
    ssize_t got = ::read(fd, buf, n);
    if (got >= 0) return got;
    if (errno != EINTR) return -errno;
  }
}

inline ssize_t writeAgainOnInterrupt(int fd, const char* buf, size_t n) {
  for (;;) {
    ssize_t put = ::write(fd, buf, n);
    if (put >= 0) return put;
    if (errno != EINTR) return -errno;
  }
}

}  // namespace qz::posix
