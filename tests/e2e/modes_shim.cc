// Preloaded into the program by the test of a terminal that refuses its modes,
// never part of it: tcgetattr (QZ_FAIL_MODES=get) or tcsetattr (=set) of a
// terminal fails with EIO, as on a terminal whose line has gone bad. The first
// such refusal leaves the file QZ_FAIL_MARK names, so the test knows it came.
#include <dlfcn.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool failing(const char* which) {
  const char* mode = getenv("QZ_FAIL_MODES");
  if (mode == nullptr || std::strcmp(mode, which) != 0) return false;
  if (const char* mark = getenv("QZ_FAIL_MARK"); mark != nullptr && *mark != '\0') {
    int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
  }
  errno = EIO;
  return true;
}

}  // namespace

extern "C" int tcgetattr(int fd, struct termios* modes) {
  using Fn = int (*)(int, struct termios*);
  static Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "tcgetattr"));
  if (isatty(fd) == 1 && failing("get")) return -1;
  return next(fd, modes);
}

extern "C" int tcsetattr(int fd, int when, const struct termios* modes) {
  using Fn = int (*)(int, int, const struct termios*);
  static Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "tcsetattr"));
  if (isatty(fd) == 1 && failing("set")) return -1;
  return next(fd, when, modes);
}
