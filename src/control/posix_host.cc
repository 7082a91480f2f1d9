#include "control/posix_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "control/program_names.h"
#include "io/files/disk.h"
#include "io/process/signals.h"
#include "version.h"

extern char** environ;  // the process's environment, handed on whole to the setup program

namespace qz {

PosixHost::PosixHost(Console& console, int argc, char** argv) : console_(console), args_(argv + 1, argv + argc) {}

void PosixHost::handBackTerminal() { console_.shutdown(); }

namespace {

// Keys read ahead from a pipe or a file are this program's, not answers for the
// setup program: it gets the user's terminal, or nothing.
void giveSetupTheTerminal() {
  if (isatty(STDIN_FILENO) == 1) return;
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::dup2(fd, STDIN_FILENO);  // dup2 clears close-on-exec on the copy
  ::close(fd);
}

// A script's interpreter opens it again by its descriptor's name, /dev/fd/N, so
// that descriptor must outlive the exec; a compiled program needs none.
void keepOpenForAScript(int fd) {
  char head[2] = {};
  if (::pread(fd, head, sizeof head, 0) != 2 || head[0] != '#' || head[1] != '!') return;
  int flags = ::fcntl(fd, F_GETFD);
  if (flags >= 0) ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
}

// One the hand-over itself would run: a program, and trusted as QZSETUP.EXE
// is (another user's qzsetup beside this program in a shared directory is
// never named as the one to run).
bool isProgram(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0 &&
         posixDisk().openProgram(path).fd() >= 0;
}

}  // namespace

std::string PosixHost::ownSetupProgram() const {
  char self[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string beside(self, static_cast<size_t>(n));
    beside.erase(beside.find_last_of('/') + 1);
    beside += kSetupCommand;
    if (isProgram(beside)) return beside;
  }
  return isProgram(QZ_SETUP_INSTALLED) ? QZ_SETUP_INSTALLED : "";
}

int PosixHost::replaceProcess(int fd, const std::vector<std::string>& argv) {
  giveSetupTheTerminal();
  keepOpenForAScript(fd);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  signals::resetForExec();  // the setup program must not inherit our ignored signals
  ::fexecve(fd, args.data(), environ);
  int err = errno;
  signals::install();
  return -err;
}

}  // namespace qz
