#include "io/process/standard_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "io/process/bounded_write.h"
#include "io/process/descriptors.h"
#include "io/process/signals.h"

namespace qz {

void ensureStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is taken, which is fd itself.
    int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

namespace {

// Standard error's terminal opened a second time, non-blocking; -1 when it is no terminal.
int nonBlockingErrorTerminal() { return isatty(STDERR_FILENO) == 1 ? nonBlockingTwin(STDERR_FILENO) : -1; }

// Until a terminating signal came, and then for what is left of its half second.
bool beforeTheLastBytesRunOut(void*) { return signals::lastBytesMs() != 0; }

}  // namespace

void writeErrorLine(std::string_view line) {
  std::string text(line);
  text += '\n';
  std::string_view left = text;
  int fd = nonBlockingErrorTerminal();
  if (fd < 0) {
    // No descriptor to spare: standard error itself, which may block.
    writeWhile(STDERR_FILENO, left.data(), left.size(), beforeTheLastBytesRunOut, nullptr);
    return;
  }
  while (!left.empty()) {
    ssize_t n = ::write(fd, left.data(), left.size());
    if (n > 0) {
      left.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) break;
    // The same half second as the screen's last bytes, not another one.
    int ms = signals::lastBytesMs();
    if (ms == 0) break;
    struct pollfd p = {fd, POLLOUT, 0};
    signals::waitFor(&p, 1, ms);
  }
  ::close(fd);
}

}  // namespace qz
