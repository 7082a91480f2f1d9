// Preloaded into the program by the tests of signals that come while it is
// busy, never part of it: the first write whose bytes hold the text that
// QZ_RAISE_ON names ("signo text") raises that signal inside the write, so it
// comes in the middle of the run every time, never in a wait for input. Then
// it leaves the file QZ_RAISE_MARK names, so the test knows it was reached.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using WriteFn = ssize_t (*)(int, const void*, size_t);

bool raised = false;

void raiseIfNamed(const void* buf, size_t count) {
  const char* setting = getenv("QZ_RAISE_ON");
  if (raised || setting == nullptr) return;
  char* text = nullptr;
  long signo = std::strtol(setting, &text, 10);
  if (signo <= 0 || *text != ' ' || text[1] == '\0') return;
  std::string_view bytes(static_cast<const char*>(buf), count);
  if (bytes.find(text + 1) == std::string_view::npos) return;
  raised = true;
  ::raise(static_cast<int>(signo));
  if (const char* mark = getenv("QZ_RAISE_MARK"); mark != nullptr && *mark != '\0') {
    int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
  }
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t count) {
  static WriteFn next = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
  raiseIfNamed(buf, count);
  return next(fd, buf, count);
}
