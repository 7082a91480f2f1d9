#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

#include "io/files/disk.h"
#include "io/files/links.h"

namespace qz {
namespace {

class PosixDisk final : public Disk {
 public:
  int openRead(const std::string& path) override {
    // Without O_NONBLOCK a FIFO would hold the open until a writer came.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -errno;
    if (int err = onlyRegular(fd)) return closeWith(fd, err);
    if (flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) return closeWith(fd, EWOULDBLOCK);
    return fd;
  }

  int openWrite(const std::string& given) override {
    std::string path;
    if (int err = followOwnLinks(given, path)) return -err;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return -(S_ISDIR(st.st_mode) ? EISDIR : EACCES);
    // O_NOFOLLOW: a link put in place since the look above is refused, not followed.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0600);
    if (fd < 0) return -(errno == ELOOP || errno == ENXIO ? EACCES : errno);
    if (int err = onlyRegular(fd)) return closeWith(fd, err);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return closeWith(fd, EWOULDBLOCK);
    return fd;
  }

  int truncate(int fd) override { return ::ftruncate(fd, 0) == 0 ? 0 : -errno; }

  int createNew(const std::string& path) override {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
    return fd < 0 ? -errno : fd;
  }

  int sync(int fd) override { return ::fsync(fd) == 0 ? 0 : -errno; }

  int rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : -errno;
  }

  int remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : -errno; }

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
    if (::getcwd(buf, sizeof buf) == nullptr) return {};  // never another directory in its place
    return buf;
  }

  int list(const std::string& dir, std::vector<std::string>& names) override {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return -errno;
    while (struct dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return 0;
  }

  bool exists(const std::string& path) override {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
  }

  int vetProgram(const std::string& given) override {
    std::string path = given;
    for (int hops = 0;; ++hops) {
      struct stat st {};
      if (::lstat(path.c_str(), &st) != 0) return -errno;
      if (st.st_uid != ::geteuid() && st.st_uid != 0) return -EACCES;
      if (!S_ISLNK(st.st_mode)) return S_ISREG(st.st_mode) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 ? 0 : -EACCES;
      if (hops == 8) return -ELOOP;
      std::string target;
      if (int err = readLinkTarget(path, target)) return -err;
      path = target;
    }
  }

 private:
  // A FIFO, socket or device is never a file the program reads or writes.
  static int onlyRegular(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return EACCES;
    // Reads and writes wait as usual from here on.
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
    return 0;
  }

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
