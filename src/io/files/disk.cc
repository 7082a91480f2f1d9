/*
 * Closes an owned descriptor through its disk; a negative fd_, refused or moved from, is skipped.
 */
#include "io/files/disk.h"

namespace qz {

OpenFile& OpenFile::operator=(OpenFile&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) disk_->close(fd_);
    disk_ = o.disk_;
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

OpenFile::~OpenFile() {
  if (fd_ >= 0) disk_->close(fd_);
}

}  // namespace qz
