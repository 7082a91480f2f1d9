// A write to a descriptor that may block (a terminal that takes nothing, with
// no non-blocking descriptor to spare for it) that still ends when told to.
#pragma once

#include <cstddef>

namespace qz {

/// Writes size bytes of data to fd for as long as goOn(arg) says so: a timer
/// signal every few milliseconds ends a write that waits, and goOn is asked
/// again. SIGALRM is the timer's meanwhile; one that another process sends
/// then is passed on once the write is over. Returns the bytes written.
/// Async-signal-safe when goOn is.
size_t writeWhile(int fd, const char* data, size_t size, bool (*goOn)(void*), void* arg);

}  // namespace qz
