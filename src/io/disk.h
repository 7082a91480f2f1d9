// The seam between the file slot and the file system, so a test can stand a
// full disk or a failing device in for the real one.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qz {

class Disk {
 public:
  virtual ~Disk() = default;
  /// A descriptor, or -errno.
  virtual int openRead(const std::string& path) = 0;
  /// Created readable and writable by the owner only, or emptied; locked
  /// against a second writer. A descriptor, or -errno.
  virtual int openWrite(const std::string& path) = 0;
  /// Bytes moved, or -errno.
  virtual ssize_t read(int fd, char* buf, size_t n) = 0;
  virtual ssize_t write(int fd, const char* buf, size_t n) = 0;
  /// 0 or -errno.
  virtual int close(int fd) = 0;
  virtual std::string currentDirectory() = 0;
  /// 0 and the entries of dir, or -errno.
  virtual int list(const std::string& dir, std::vector<std::string>& names) = 0;
  virtual bool exists(const std::string& path) = 0;
};

/// The process's own file system.
Disk& posixDisk();

}  // namespace qz
