/*
 * Carries out the Disk calls on the process's own file system, turning a refused system call into
 * -errno where the interface has room for it. Opening also takes an advisory lock, shared for
 * readers and exclusive for a writer, which lasts until the descriptor is closed.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "io/disk.h"

namespace qz {
namespace {

class PosixDisk final : public Disk {
 public:
  int openRead(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -errno;
    struct stat st {};
    // The system lets a directory be opened read-only, so it is turned away here and not at the
    // first read.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) return closeWith(fd, EISDIR);
    // Only a lock held elsewhere refuses the open; a file system that cannot lock still gives a
    // usable descriptor.
    if (flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) return closeWith(fd, EWOULDBLOCK);
    return fd;
  }

  int openWrite(const std::string& path) override {
    // Truncate only once the lock is ours, so a second copy cannot wipe a file being written.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return -errno;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return closeWith(fd, EWOULDBLOCK);
    struct stat st {};
    // Devices and pipes cannot be truncated, so only a regular file is emptied.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) return closeWith(fd, errno);
    return fd;
  }

  // Retries when a signal interrupts; the count may be short of n, and 0 is the end of the file.
  ssize_t read(int fd, char* buf, size_t n) override {
    for (;;) {
      ssize_t got = ::read(fd, buf, n);
      if (got >= 0) return got;
      if (errno != EINTR) return -errno;
    }
  }

  ssize_t write(int fd, const char* buf, size_t n) override {
    for (;;) {
      ssize_t put = ::write(fd, buf, n);
      if (put >= 0) return put;
      if (errno != EINTR) return -errno;
    }
  }

  int close(int fd) override { return ::close(fd) == 0 ? 0 : -errno; }

  std::string currentDirectory() override {
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf) == nullptr) return "/";
    return buf;
  }

  // Appends to names without clearing it, then sorts the whole vector; "." and ".." are kept.
  int list(const std::string& dir, std::vector<std::string>& names) override {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return -errno;
    while (struct dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return 0;
  }

  // Looks at the name itself, so a dangling link exists; any lstat error counts as absent.
  bool exists(const std::string& path) override {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
  }

 private:
  // Takes err by value, so the close cannot overwrite the errno being reported.
  static int closeWith(int fd, int err) {
    ::close(fd);
    return -err;
  }
};

}  // namespace

Disk& posixDisk() {
  static PosixDisk disk;
  return disk;
}

}  // namespace qz
