/*
 * Puts the new contents in a temporary file in the target's directory, then renames it over the
 * target, so the path names either the old file or the complete new one. Steps run in the order
 * create, write, sync, close, rename; a failure after the create also tries to remove the
 * temporary file.
 */
#include "io/files/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "io/files/posix_calls.h"
#include "io/files/write_all.h"

namespace qz {
namespace {

// A name beside the file that no other run picks at the same time.
std::string temporaryBeside(const std::string& path, int attempt) {
  // Without a slash, npos + 1 wraps to 0 and the directory part is empty. "/a/b" with process 7,
  // attempt 0 gives "/a/.b.7.0".
  size_t slash = path.find_last_of('/') + 1;
  return path.substr(0, slash) + "." + path.substr(slash) + "." + std::to_string(::getpid()) + "." +
         std::to_string(attempt);
}

class PosixSteps final : public ReplaceSteps {
 public:
  int createNew(const std::string& path) override {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
    return fd < 0 ? -errno : fd;
  }
  ssize_t write(int fd, const char* buf, size_t n) override { return posix::writeAgainOnInterrupt(fd, buf, n); }
  int sync(int fd) override { return ::fsync(fd) == 0 ? 0 : -errno; }
  int close(int fd) override { return ::close(fd) == 0 ? 0 : -errno; }
  int rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : -errno;
  }
  int remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : -errno; }
};

}  // namespace

int replaceThrough(ReplaceSteps& steps, const std::string& path, std::string_view bytes) {
  std::string temp;
  // Starts as "name taken" to enter the loop; any other error ends it at once.
  int fd = -EEXIST;
  for (int attempt = 0; fd == -EEXIST && attempt < 100; ++attempt) {
    temp = temporaryBeside(path, attempt);
    fd = steps.createNew(temp);
  }
  if (fd < 0) return fd;
  auto giveUp = [&](int err) {
    steps.close(fd);
    steps.remove(temp);
    return -err;
  };
  auto write = [&](const char* part, size_t n) { return steps.write(fd, part, n); };
  if (int err = writeAll(write, bytes.data(), bytes.size())) return giveUp(err);
  if (int r = steps.sync(fd); r < 0) return giveUp(-r);
  // Not through giveUp, which would close the same descriptor number a second time.
  if (int r = steps.close(fd); r < 0) {
    steps.remove(temp);
    return r;
  }
  if (int r = steps.rename(temp, path); r < 0) {
    steps.remove(temp);
    return r;
  }
  return 0;
}

ReplaceSteps& posixReplaceSteps() {
  static PosixSteps steps;
  return steps;
}

}  // namespace qz
