/*
 * Follows links in the last part of a path by hand, so that a link's owner is checked before its
 * target is used; errors come back as positive errno values.
 */
#include "io/files/links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace qz {

int readLinkTarget(const std::string& path, std::string& target) {
  char to[PATH_MAX];
  ssize_t n = ::readlink(path.c_str(), to, sizeof to - 1);
  if (n <= 0) return n < 0 ? errno : ENOENT;
  target.assign(to, static_cast<size_t>(n));
  // /a/b/l pointing to "c" gives /a/b/c. With no slash in path, npos + 1 wraps to 0 and the prefix
  // is empty.
  if (target[0] != '/') target = path.substr(0, path.find_last_of('/') + 1) + target;
  return 0;
}

int followOwnLinks(const std::string& given, std::string& path) {
  path = given;
  for (int hops = 0; hops < 8; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    if (st.st_uid != ::geteuid()) return EACCES;
    std::string target;
    if (int err = readLinkTarget(path, target)) return err;
    path = target;
  }
  return ELOOP;
}

}  // namespace qz
