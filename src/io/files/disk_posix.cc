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
#include "io/files/path_walk.h"

namespace qz {
namespace {

constexpr WalkRules kReading{.rootLinksLast = true};
constexpr WalkRules kWriting{};
constexpr WalkRules kProgram{.rootLinksLast = true, .safeHolders = true};

// Nobody but the user or root could have put these bytes there.
bool trusted(const struct stat& st) { return ownedByUserOrRoot(st) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0; }

int refuseType(const struct stat& st) { return S_ISDIR(st.st_mode) ? EISDIR : EACCES; }

int closeWith(int fd, int err) {
  ::close(fd);
  return -err;
}

// Opens the leaf that was looked at as st, and only that: a FIFO or device put
// in its place since is refused, never waited on. Reads and writes then wait as usual.
int openSeen(const Leaf& leaf, int flags, const struct stat& seen) {
  int fd = ::openat(leaf.dir.get(), leaf.name.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0600);
  if (fd < 0) return -(errno == ELOOP || errno == ENXIO ? EACCES : errno);
  struct stat now {};
  if (fstat(fd, &now) != 0) return closeWith(fd, errno);
  if (now.st_dev != seen.st_dev || now.st_ino != seen.st_ino || !S_ISREG(now.st_mode)) return closeWith(fd, EACCES);
  int fl = fcntl(fd, F_GETFL);
  if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) return closeWith(fd, errno);
  return fd;
}

// An existing regular file, trusted as openRead says, checked again on the descriptor.
int openTrusted(const std::string& path, const WalkRules& rules) {
  Leaf leaf;
  if (int err = walkToLeaf(path, rules, leaf)) return err;
  struct stat st {};
  if (fstatat(leaf.dir.get(), leaf.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -errno;
  if (!S_ISREG(st.st_mode)) return -refuseType(st);
  if (!trusted(st)) return -EACCES;
  int fd = openSeen(leaf, O_RDONLY, st);
  if (fd < 0) return fd;
  struct stat now {};
  if (fstat(fd, &now) != 0 || !trusted(now)) return closeWith(fd, EACCES);
  return fd;
}

class PosixDisk final : public Disk {
 public:
  int openRead(const std::string& path) override {
    int fd = openTrusted(path, kReading);
    if (fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) return closeWith(fd, EWOULDBLOCK);
    return fd;
  }

  int openWrite(const std::string& path) override {
    Leaf leaf;
    if (int err = walkToLeaf(path, kWriting, leaf)) return err;
    int fd = -EEXIST;
    // A name that turns up between the look and a new file's creation is looked at again.
    for (int tries = 0; fd == -EEXIST && tries < 3; ++tries) fd = openOrCreate(leaf);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return closeWith(fd, EWOULDBLOCK);
    return fd;
  }

  int openProgram(const std::string& path) override { return openTrusted(path, kProgram); }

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

  int fileType(const std::string& path) override {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return -errno;
    return static_cast<int>(st.st_mode & S_IFMT);
  }

  int mayAddTo(const std::string& dir) override {
    return ::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : -errno;
  }

  int followOwnLinks(const std::string& path, std::string& target) override {
    Leaf leaf;
    if (int err = walkToLeaf(path, kWriting, leaf)) return err;
    target = leaf.path;
    return 0;
  }

 private:
  static int openOrCreate(const Leaf& leaf) {
    struct stat st {};
    if (fstatat(leaf.dir.get(), leaf.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return -errno;
      int fd = ::openat(leaf.dir.get(), leaf.name.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
      return fd < 0 ? -errno : fd;
    }
    if (!S_ISREG(st.st_mode)) return -refuseType(st);
    if (st.st_uid != ::geteuid()) return -EACCES;
    return openSeen(leaf, O_WRONLY, st);
  }
};

}  // namespace

Disk& posixDisk() {
  static PosixDisk disk;
  return disk;
}

}  // namespace qz
