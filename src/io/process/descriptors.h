// The descriptors the program opens beside the standard three.
#pragma once

namespace qz {

/// The limit on open files leaves room for the program's own descriptors: the
/// hand-over must still find two free ones under a tight limit.
bool descriptorsToSpare();

/// The terminal on fd (1 or 2) opened a second time, non-blocking, so that a
/// write that cannot go on waits in a poll that signals end, while the open
/// file the shell shares keeps its flags; -1 when it is not the same
/// character device (st_rdev) again, or cannot be opened.
int nonBlockingTwin(int fd);

}  // namespace qz
