// The one write loop: bytes go out whole through a call that may take fewer
// than it is given.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace qz {

/// Calls write(data, size) with what is left until all of it went. 0, or the
/// errno that stopped it (ENOSPC for a call that took nothing); what went
/// before stays where it went. write answers bytes moved or -errno, as the
/// disk seam does, and never -EINTR.
template <class Write>
int writeAll(Write&& write, const char* data, size_t size) {
  for (size_t done = 0; done < size;) {
    ssize_t n = write(data + done, size - done);
    if (n <= 0) return n < 0 ? static_cast<int>(-n) : ENOSPC;
    done += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace qz
