// The one wait of the program that takes a time and a signal mask at once.
#pragma once

#include <poll.h>
#include <signal.h>
#include <time.h>

namespace qz::signals {

/// ppoll(2): waits for fds, for at most *timeout (none: for ever), with only
/// the signals of mask held back meanwhile.
int waitCall(struct pollfd* fds, nfds_t count, const struct timespec* timeout, const sigset_t* mask);

}  // namespace qz::signals
