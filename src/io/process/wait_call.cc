// Built without FORTIFY, this file alone: the C library's checked ppoll (glibc
// 2.36, Debian 12) calls the function that takes a 32-bit time even when time_t
// is 64 bits, so on i386 a wait of 1.5 s read as {1, 0} and lasted 1 s. The
// check it skips compares count with the size of fds, which the callers pass
// as one object or an array of their own.
#undef _FORTIFY_SOURCE
#include "io/process/wait_call.h"

namespace qz::signals {

int waitCall(struct pollfd* fds, nfds_t count, const struct timespec* timeout, const sigset_t* mask) {
  return ::ppoll(fds, count, timeout, mask);
}

}  // namespace qz::signals
