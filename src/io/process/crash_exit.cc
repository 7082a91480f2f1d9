#include "io/process/crash_exit.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>

#include "io/process/bounded_write.h"
#include "io/process/signals.h"

namespace qz::crash {
namespace {

// The main line fills the spare buffer and then flips the index, so a handler
// never reads one half-written.
struct Bytes {
  char data[128];
  size_t length;
};
Bytes buffers[2] = {};
volatile sig_atomic_t current = 0;
volatile sig_atomic_t output = -1;

// A clock that cannot be read has no time left to give.
long long msSince(const struct timespec& start) {
  struct timespec now {};
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return LLONG_MAX;
  return static_cast<long long>(now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

bool withinHalfASecond(void* start) {
  return msSince(*static_cast<const struct timespec*>(start)) < signals::kLastBytesTime.count();
}

}  // namespace

void setExitBytes(std::string_view bytes) {
  int spare = 1 - current;
  Bytes& b = buffers[spare];
  // Anything past 128 bytes is cut off.
  b.length = std::min(bytes.size(), sizeof b.data);
  std::memcpy(b.data, bytes.data(), b.length);
  current = spare;
}

void setOutput(int fd) { output = fd; }

void writeExitBytes() {
  const Bytes& b = buffers[current];
  struct timespec start {};
  clock_gettime(CLOCK_MONOTONIC, &start);  // unread, it stays 0: the time since boot, past the limit
  // Standard output itself may block, and a signal would only start the
  // write again: a timer ends it instead.
  if (output < 0) {
    writeWhile(STDOUT_FILENO, b.data, b.length, withinHalfASecond, &start);
    return;
  }
  int fd = output;
  for (size_t done = 0; done < b.length;) {
    ssize_t n = ::write(fd, b.data + done, b.length - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    long long left = signals::kLastBytesTime.count() - msSince(start);
    if (n == 0 || (errno != EAGAIN && errno != EINTR) || left <= 0) return;
    struct pollfd p = {fd, POLLOUT, 0};
    ::poll(&p, 1, static_cast<int>(left));
  }
}

}  // namespace qz::crash
