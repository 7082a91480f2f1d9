// A file replaced whole or not at all, made of steps that a disk provides, so
// a test can fail each step in turn and see what is left.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace qz {

/// The steps of a replace, each a descriptor, a count or 0, or -errno; as at
/// the disk seam, never -EINTR (posix_calls.h makes an interrupted call again).
class ReplaceSteps {
 public:
  virtual ~ReplaceSteps() = default;
  /// A file that did not exist, readable and writable by the owner only; never
  /// a link. -EEXIST when the name is taken.
  virtual int createNew(const std::string& path) = 0;
  virtual ssize_t write(int fd, const char* buf, size_t n) = 0;
  /// Puts what was written on the disk itself.
  virtual int sync(int fd) = 0;
  virtual int close(int fd) = 0;
  /// Replaces to with from in one step.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int remove(const std::string& path) = 0;
};

/// Writes bytes to a new file beside path under a name no other run picks,
/// syncs and closes it, then renames it over path. 0, or -errno with path as
/// it was and the new file removed.
int replaceThrough(ReplaceSteps& steps, const std::string& path, std::string_view bytes);

/// The steps on the process's own file system.
ReplaceSteps& posixReplaceSteps();

}  // namespace qz
