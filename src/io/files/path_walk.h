// Paths walked one part at a time from the root with openat(2), the way a
// shared directory needs: a link is followed only when its owner could not have
// meant harm, and what is found at the end is looked at before it is opened.
#pragma once

#include <sys/stat.h>

#include <string>

namespace qz {

/// Who may own a link that the walk follows. Links in directory parts are
/// followed when the user's own or root's; the last part has its own rule.
struct WalkRules {
  /// Root's links in the last part are followed too (reads); else only the user's (writes).
  bool rootLinksLast = false;
  /// Every directory that holds a last part on the way is the user's or root's,
  /// and nobody else may change its entries (writable by group or others only
  /// with the sticky bit): what is read or run from there is trusted.
  bool safeHolders = false;
};

/// A descriptor that closes itself.
class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : fd_(fd) {}
  OwnedFd(OwnedFd&& o) noexcept : fd_(o.release()) {}
  OwnedFd& operator=(OwnedFd&& o) noexcept;
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd();
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

/// Where a walk ended: the directory that holds the last part, and its name there.
struct Leaf {
  OwnedFd dir;
  std::string name;
  std::string path;  ///< the same place spelled from the root, for messages and renames
};

/// 0 and the leaf of an absolute path, every link on the way followed by the
/// rules; else -EACCES (a link or directory not to be trusted), -ELOOP past 8
/// links, or -errno of what stopped the walk. The last part need not exist.
int walkToLeaf(const std::string& path, const WalkRules& rules, Leaf& leaf);

/// The user's or root's.
bool ownedByUserOrRoot(const struct stat& st);

}  // namespace qz
