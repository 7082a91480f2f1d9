// Preloaded into the program by the crash test, never part of it: makes a real
// fault inside the process as soon as a read of a terminal brings the byte 0x1D
// (a write to a page that may not be written) or 0x1C (a write to an address
// where nothing is mapped), so the program meets the fault
// where it stands, the screen drawn and the keypad on. The first read of a
// terminal leaves the file QZ_CRASH_MARK names, so the test can tell a program
// this library never reaches (a static one) from one that did not crash.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

using ReadFn = ssize_t (*)(int, void*, size_t);

constexpr char kReadOnlyTrigger = 0x1D, kUnmappedTrigger = 0x1C;
bool marked = false;

void markReached() {
  marked = true;
  const char* mark = getenv("QZ_CRASH_MARK");
  if (mark == nullptr || *mark == '\0') return;
  int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
}

// SIGSEGV, sent by the kernel: SEGV_ACCERR on a read-only page, SEGV_MAPERR
// where the page was taken away again.
[[noreturn]] void fault(bool unmapped) {
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) _exit(99);
  if (unmapped && munmap(page, 4096) != 0) _exit(99);
  *static_cast<volatile char*>(page) = 1;
  _exit(98);
}

}  // namespace

extern "C" ssize_t read(int fd, void* buf, size_t count) {
  static ReadFn next = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "read"));
  ssize_t n = next(fd, buf, count);
  if (n > 0 && isatty(fd) == 1) {
    if (!marked) markReached();
    if (std::memchr(buf, kReadOnlyTrigger, static_cast<size_t>(n)) != nullptr) fault(false);
    if (std::memchr(buf, kUnmappedTrigger, static_cast<size_t>(n)) != nullptr) fault(true);
  }
  return n;
}
