/*
 * Follows an absolute path by holding a descriptor of the directory reached, so a directory
 * renamed or replaced meanwhile does not redirect the steps that follow. Walk keeps the parts
 * still to do in a queue, and a link puts its target's parts at the front, so they go through the
 * same loop. The part that empties the queue is judged by lastPart, earlier ones by directoryPart.
 * finish fills the Leaf and hands it the descriptor.
 */
#include "io/files/path_walk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <vector>

namespace qz {
namespace {

constexpr int kMaxLinks = 8;

// Puts the parts of path before those already waiting, in order. Empty parts vanish, so "a//b/"
// gives a and b.
void splitInto(const std::string& path, std::deque<std::string>& parts) {
  std::deque<std::string> found;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) found.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  parts.insert(parts.begin(), found.begin(), found.end());
}

// A directory whose entries only its owner (the user or root) can change.
bool safeHolder(int dir) {
  struct stat st {};
  if (fstat(dir, &st) != 0 || !ownedByUserOrRoot(st)) return false;
  // With the sticky bit, others may add entries to a shared directory but not rename or remove
  // those they do not own.
  return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0;
}

class Walk {
 public:
  Walk(const WalkRules& rules, Leaf& leaf) : rules_(rules), leaf_(leaf) {}

  int run(const std::string& path) {
    if (int err = restartAtRoot()) return err;
    splitInto(path, todo_);
    while (!todo_.empty()) {
      std::string part = std::move(todo_.front());
      todo_.pop_front();
      // Judged afresh each time round: a link in last place refills the queue, and its target's
      // final part then becomes the last one.
      int err = todo_.empty() ? lastPart(part) : directoryPart(part);
      if (err != 0) return err;
      if (done_) return 0;
    }
    leaf_.name.assign(1, '.');  // the path named a directory: its own entry
    return finish();
  }

 private:
  int restartAtRoot() {
    dir_ = OwnedFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    // names_ spells the directory that dir_ holds, so both go back to the root together.
    names_.clear();
    return dir_.get() < 0 ? -errno : 0;
  }

  int directoryPart(const std::string& part) {
    // O_PATH with O_NOFOLLOW opens a link itself, so the owner check and the read of its target
    // concern the same link, even if the name is changed between them.
    OwnedFd next(::openat(dir_.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() < 0) return -errno;
    struct stat st {};
    if (fstat(next.get(), &st) != 0) return -errno;
    if (S_ISLNK(st.st_mode)) return ownedByUserOrRoot(st) ? followLink(next.get(), "") : -EACCES;
    if (!S_ISDIR(st.st_mode)) return -ENOTDIR;
    dir_ = std::move(next);
    if (part == "..") {
      // The kernel has already moved dir_ to the parent; this keeps the spelling in step. At the
      // root ".." stays there, and there is no name to drop.
      if (!names_.empty()) names_.pop_back();
    } else if (part != ".") {
      names_.push_back(part);
    }
    return 0;
  }

  int lastPart(const std::string& part) {
    struct stat st {};
    if (fstatat(dir_.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return -errno;
      leaf_.name = part;  // to be created
      return finish();
    }
    if (rules_.safeHolders && !safeHolder(dir_.get())) return -EACCES;
    if (S_ISLNK(st.st_mode)) {
      bool trusted = st.st_uid == ::geteuid() || (rules_.rootLinksLast && st.st_uid == 0);
      return trusted ? followLink(dir_.get(), part) : -EACCES;
    }
    // Leaves the queue empty and done_ unset, so run ends its loop and names the directory by ".".
    if (part == "." || part == "..") return directoryPart(part);  // then the directory itself
    leaf_.name = part;
    return finish();
  }

  // The target's parts take the link's place; an absolute one starts again at the root.
  int followLink(int at, const std::string& name) {
    // One count for the whole walk, directory links and last-part links together.
    if (++links_ > kMaxLinks) return -ELOOP;
    char to[PATH_MAX];
    ssize_t n = ::readlinkat(at, name.c_str(), to, sizeof to - 1);
    if (n <= 0) return n < 0 ? -errno : -ENOENT;
    std::string target(to, static_cast<size_t>(n));
    if (target[0] == '/') {
      if (int err = restartAtRoot()) return err;
    }
    // A relative target starts from the directory holding the link, which dir_ still is: in /a/l/x
    // with l pointing to ../b, the queue becomes .., b, x and the walk ends at /b/x.
    splitInto(target, todo_);
    return 0;
  }

  int finish() {
    std::string path;
    for (const auto& n : names_) path += "/" + n;
    leaf_.path = leaf_.name == "." ? (path.empty() ? "/" : path) : path + "/" + leaf_.name;
    // The leaf takes over the descriptor, so the caller opens the name in the very directory that
    // was checked.
    leaf_.dir = std::move(dir_);
    done_ = true;
    return 0;
  }

  const WalkRules& rules_;
  Leaf& leaf_;
  OwnedFd dir_;
  std::vector<std::string> names_;
  std::deque<std::string> todo_;
  int links_ = 0;
  bool done_ = false;
};

}  // namespace

OwnedFd& OwnedFd::operator=(OwnedFd&& o) noexcept {
  // Without this test a move onto itself would close the descriptor and then keep its number.
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.release();
  }
  return *this;
}

OwnedFd::~OwnedFd() {
  if (fd_ >= 0) ::close(fd_);
}

bool ownedByUserOrRoot(const struct stat& st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }

int walkToLeaf(const std::string& path, const WalkRules& rules, Leaf& leaf) {
  // The walk starts at the root, so a relative path has no place to start from and is refused.
  if (path.empty() || path[0] != '/') return -ENOENT;
  return Walk(rules, leaf).run(path);
}

}  // namespace qz
