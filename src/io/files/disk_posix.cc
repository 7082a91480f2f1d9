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
#include "io/files/path_parts.h"
#include "io/files/path_walk.h"
#include "io/files/posix_calls.h"
#include "io/files/replace_file.h"

// A command file past 2 GiB is written and read whole on 32-bit machines too.
static_assert(sizeof(off_t) == 8, "build with _FILE_OFFSET_BITS=64");

namespace qz {
namespace {

// What is read says what the command file dials and runs, and what is run runs
// as the user: both come only from directories nobody else can change.
constexpr WalkRules kTrusted{.rootLinksLast = true, .safeHolders = true};
constexpr WalkRules kWriting{};

// A second name (a hard link) may lie in a directory another user controls,
// and leads to the same bytes: only a file with one name is its own.
bool oneName(const struct stat& st) { return st.st_nlink == 1; }

// Nobody but the user or root could have put these bytes there.
bool trusted(const struct stat& st) {
  return ownedByUserOrRoot(st) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && oneName(st);
}

int refuseType(const struct stat& st) { return S_ISDIR(st.st_mode) ? -EISDIR : -EACCES; }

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

bool othersMayWrite(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// An existing regular file, trusted as openRead says, checked again on the
// descriptor. A program is run only from a directory nobody else may write,
// sticky or not, both where its name is and where a link to it leads: in a
// shared directory anyone may move in a file or link of root's (from a
// directory of their own), and it would pass for the user's own.
int openTrusted(const std::string& path, bool program = false) {
  struct stat st {};
  if (program && (::stat(directoryOf(path).c_str(), &st) != 0 || othersMayWrite(st))) return -EACCES;
  Leaf leaf;
  if (int err = walkToLeaf(path, kTrusted, leaf)) return err;
  if (program && (fstat(leaf.dir.get(), &st) != 0 || othersMayWrite(st))) return -EACCES;
  if (fstatat(leaf.dir.get(), leaf.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -errno;
  if (!S_ISREG(st.st_mode)) return refuseType(st);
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
    int fd = openTrusted(path);
    if (fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) return closeWith(fd, EWOULDBLOCK);
    return fd;
  }

  int openWrite(const std::string& path, bool& created) override {
    created = false;
    Leaf leaf;
    if (int err = walkToLeaf(path, kWriting, leaf)) return err;
    int fd = -EEXIST;
    // A name that turns up between the look and a new file's creation is looked at again.
    for (int tries = 0; fd == -EEXIST && tries < 3; ++tries) fd = openOrCreate(leaf, created);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return closeWith(fd, EWOULDBLOCK);
    return fd;
  }

  OpenFile openProgram(const std::string& path) override { return OpenFile(*this, openTrusted(path, true)); }

  int truncate(int fd) override { return ::ftruncate(fd, 0) == 0 ? 0 : -errno; }

  int replaceFile(const std::string& path, std::string_view bytes) override {
    return replaceThrough(posixReplaceSteps(), path, bytes);
  }

  ssize_t read(int fd, char* buf, size_t n) override { return posix::readAgainOnInterrupt(fd, buf, n); }

  ssize_t write(int fd, const char* buf, size_t n) override { return posix::writeAgainOnInterrupt(fd, buf, n); }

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

  DirectoryHold holdOf(const std::string& dir) override {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return DirectoryHold::Own;
    if (!ownedByUserOrRoot(st)) return DirectoryHold::Open;
    if (!othersMayWrite(st)) return DirectoryHold::Own;
    return (st.st_mode & S_ISVTX) != 0 ? DirectoryHold::Shared : DirectoryHold::Open;
  }

  Replaceable mayReplace(const std::string& path) override {
    using Answer = Replaceable::Answer;
    struct stat file {};
    bool there = ::lstat(path.c_str(), &file) == 0;
    if (there && !S_ISREG(file.st_mode)) return {Answer::NotARegularFile};
    std::string dir = directoryOf(path);
    if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return {Answer::DirectoryRefuses, errno};
    // In a sticky directory only the file's owner, the directory's owner or
    // root may rename over the file.
    struct stat holder {};
    uid_t me = ::geteuid();
    if (there && me != 0 && file.st_uid != me && ::stat(dir.c_str(), &holder) == 0 && (holder.st_mode & S_ISVTX) != 0 &&
        holder.st_uid != me) {
      return {Answer::OwnerOnly};
    }
    Replaceable yes;
    yes.secondName = there && file.st_nlink > 1;
    return yes;
  }

  int followOwnLinks(const std::string& path, std::string& target) override {
    Leaf leaf;
    if (int err = walkToLeaf(path, kWriting, leaf)) return err;
    target = leaf.path;
    return 0;
  }

 private:
  // Only O_EXCL says the file is new: a name another process made first is
  // an existing file, to be cut like any other.
  static int openOrCreate(const Leaf& leaf, bool& created) {
    struct stat st {};
    if (fstatat(leaf.dir.get(), leaf.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return -errno;
      int fd = ::openat(leaf.dir.get(), leaf.name.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
      if (fd < 0) return -errno;
      created = true;
      return fd;
    }
    if (!S_ISREG(st.st_mode)) return refuseType(st);
    if (st.st_uid != ::geteuid() || !oneName(st)) return -EACCES;
    int fd = openSeen(leaf, O_WRONLY, st);
    struct stat now {};
    if (fd >= 0 && (fstat(fd, &now) != 0 || !oneName(now))) return closeWith(fd, EACCES);
    // What is written next (a password) is for the user alone: a file that
    // group or others may read (an old one, or one another user moved in)
    // loses those bits before any byte reaches it.
    constexpr mode_t kOthers = S_IRWXG | S_IRWXO;
    if (fd >= 0 && (now.st_mode & kOthers) != 0 && fchmod(fd, now.st_mode & 07777 & ~kOthers) != 0) {
      return closeWith(fd, errno);
    }
    return fd;
  }
};

}  // namespace

Disk& posixDisk() {
  static PosixDisk disk;
  return disk;
}

}  // namespace qz
