// Preloaded into the program by the race tests, never part of it: puts the
// other party into a window every time, as QZ_RACE says.
//   "exclusive NAME N"   the first N creations of NAME (O_CREAT|O_EXCL) meet a
//                        file of that name made just before, and gone again
//                        before the program looks once more;
//   "signal SIGNO NAME"  SIGNO comes just before the first wait for input (a
//                        read of standard input, or a poll of it) once a file
//                        NAME is in the current directory;
//   "steal"              another reader takes the waiting input between a
//                        wait with a time limit that found it and the read.
// Once the window has been met it leaves the file QZ_RACE_MARK names.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

char mode[16] = "";
char name[256] = "";
long number = 0;
long count = 0;
bool parsed = false;

void parse() {
  if (parsed) return;
  parsed = true;
  const char* setting = getenv("QZ_RACE");
  if (setting == nullptr) return;
  if (std::sscanf(setting, "exclusive %255s %ld", name, &number) == 2) {
    std::strcpy(mode, "exclusive");
  } else if (std::sscanf(setting, "signal %ld %255s", &number, name) == 2) {
    std::strcpy(mode, "signal");
  } else if (std::strcmp(setting, "steal") == 0) {
    std::strcpy(mode, "steal");
  }
}

void mark() {
  const char* path = getenv("QZ_RACE_MARK");
  if (path == nullptr || *path == '\0') return;
  using OpenFn = int (*)(const char*, int, ...);
  static OpenFn realOpen = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "open"));
  int fd = realOpen(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
}

bool sameAsInput(int fd) {
  struct stat a {
  }, b{};
  return fstat(fd, &a) == 0 && fstat(STDIN_FILENO, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Just before the first wait for input once the file is there.
void signalBeforeWait() {
  if (std::strcmp(mode, "signal") != 0 || count != 0 || access(name, F_OK) != 0) return;
  count = 1;
  mark();
  ::raise(static_cast<int>(number));
}

using OpenatFn = int (*)(int, const char*, int, ...);

int openatThrough(const char* symbol, int dir, const char* path, int flags, mode_t perm) {
  OpenatFn next = reinterpret_cast<OpenatFn>(dlsym(RTLD_NEXT, symbol));
  parse();
  const char* base = std::strrchr(path, '/');
  base = base != nullptr ? base + 1 : path;
  if (std::strcmp(mode, "exclusive") == 0 && (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL) &&
      std::strcmp(base, name) == 0 && count < number) {
    ++count;
    int other = next(dir, path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);  // the other party's file
    if (other >= 0) close(other);
    int fd = next(dir, path, flags, perm);  // meets it
    int err = errno;
    unlinkat(dir, path, 0);  // and it goes again
    if (count == number) mark();
    errno = err;
    return fd;
  }
  return next(dir, path, flags, perm);
}

}  // namespace

// By their symbols' own names: the C library's header may give openat the
// symbol openat64 (large files), and a program may call either.
extern "C" int shimOpenat(int dir, const char* path, int flags, ...) __asm__("openat");
extern "C" int shimOpenat64(int dir, const char* path, int flags, ...) __asm__("openat64");

extern "C" int shimOpenat(int dir, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t perm = (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(ap, int)) : 0;
  va_end(ap);
  return openatThrough("openat", dir, path, flags, perm);
}

extern "C" int shimOpenat64(int dir, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t perm = (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(ap, int)) : 0;
  va_end(ap);
  return openatThrough("openat64", dir, path, flags, perm);
}

extern "C" ssize_t read(int fd, void* buf, size_t n) {
  using ReadFn = ssize_t (*)(int, void*, size_t);
  static ReadFn next = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "read"));
  parse();
  if (sameAsInput(fd)) signalBeforeWait();
  return next(fd, buf, n);
}

extern "C" int ppoll(struct pollfd* fds, nfds_t nfds, const struct timespec* timeout, const sigset_t* mask) {
  using PpollFn = int (*)(struct pollfd*, nfds_t, const struct timespec*, const sigset_t*);
  // The C library's own by the name this definition took: with 64-bit time on
  // a 32-bit machine the header makes it __ppoll64, and "ppoll" takes a 32-bit time.
  constexpr const char* kSymbol = sizeof(time_t) > sizeof(long) ? "__ppoll64" : "ppoll";
  static PpollFn next = reinterpret_cast<PpollFn>(dlsym(RTLD_NEXT, kSymbol));
  parse();
  for (nfds_t i = 0; i < nfds; ++i) {
    if (fds[i].fd == STDIN_FILENO) signalBeforeWait();
  }
  int ready = next(fds, nfds, timeout, mask);
  if (std::strcmp(mode, "steal") == 0 && ready > 0 && timeout != nullptr && count == 0) {
    for (nfds_t i = 0; i < nfds; ++i) {
      if (fds[i].fd != STDIN_FILENO || (fds[i].revents & POLLIN) == 0) continue;
      int waiting = 0;
      if (ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0 || waiting <= 0) continue;
      using ReadFn = ssize_t (*)(int, void*, size_t);
      static ReadFn realRead = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "read"));
      char sink[4096];
      while (waiting > 0) {
        ssize_t got = realRead(STDIN_FILENO, sink, std::min<size_t>(sizeof sink, static_cast<size_t>(waiting)));
        if (got <= 0) break;
        waiting -= static_cast<int>(got);
      }
      count = 1;
      mark();
    }
  }
  return ready;
}
