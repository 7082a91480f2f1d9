#include "io/files/file_slot.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "io/failure.h"
#include "io/files/dos_name.h"
#include "io/files/write_all.h"

namespace qz {

int FileSlot::peek() {
  if (taken_ == used_) {
    ssize_t n = disk_.read(fd_, buffer_.data(), kBufferSize);
    if (n < 0) raise(failureForErrno(static_cast<int>(-n), FileOp::Read));
    used_ = static_cast<size_t>(n);
    taken_ = 0;
    if (n == 0) return kEnd;
  }
  return static_cast<unsigned char>(buffer_[taken_]);
}

void FileSlot::skipRun(unsigned char b) {
  // Copies b into all eight bytes, 0x20 giving 0x2020202020202020, so the compare does not depend
  // on byte order.
  std::uint64_t eight = 0x0101010101010101ull * b;
  while (peek() == b) {  // refills an empty buffer
    size_t at = taken_;
    // Eight bytes to a compare while they all match, then one at a time.
    for (std::uint64_t word; at + 8 <= used_; at += 8) {
      std::memcpy(&word, buffer_.data() + at, 8);
      if (word != eight) break;
    }
    while (at < used_ && static_cast<unsigned char>(buffer_[at]) == b) ++at;
    // If the run reached the end of the buffer, taken_ now equals used_ and the loop's peek
    // refills it; otherwise peek sees a different byte and the loop ends.
    taken_ = at;
  }
}

std::string FileSlot::resolve(std::string_view name, const Where& where) {
  if (mode_ != Mode::Closed) raise(kFileAlreadyOpen, where);
  return pathHere(name, disk_, where);
}

void FileSlot::openForReading(std::string_view name, Where where) {
  std::string path = resolve(name, where);
  int fd = disk_.openRead(path);
  if (fd < 0) raise(failureForErrno(-fd, FileOp::OpenRead), where);
  // Set only once the open has succeeded, so a failed open leaves the slot closed and free for
  // another try.
  fd_ = fd, path_ = path, mode_ = Mode::Reading, used_ = taken_ = 0;
  // A new reader for each opening starts without the old one's end mark. The cast is needed
  // because ByteSource is a private base, which emplace could not convert to by itself.
  reader_.emplace(static_cast<ByteSource&>(*this));
}

void FileSlot::openForWriting(std::string_view name, Where where) {
  std::string path = resolve(name, where);
  bool created = false;
  int fd = disk_.openWrite(path, created);
  if (fd < 0) raise(failureForErrno(-fd, FileOp::OpenWrite), where);
  fd_ = fd, path_ = path, mode_ = Mode::Writing, used_ = 0;
  // A file made just now has no old bytes. Cutting it anyway is not free: a
  // truncate to zero has some file systems (ext4) write the file's blocks out
  // at close, as they guard a file rewritten in place.
  cutPending_ = !created;
}

std::string FileSlot::readItem(Where where) {
  if (mode_ == Mode::Closed) raise(kBadFileNameOrNumber, where);
  if (mode_ == Mode::Writing) raise(kInputPastEnd, where);
  return reader_->read(where);
}

void FileSlot::writeLine(std::string_view text, Where where) {
  if (mode_ == Mode::Closed) raise(kBadFileNameOrNumber, where);
  if (mode_ == Mode::Reading) raise(kBadFileMode, where);
  append(text, where);
  append("\r\n", where);
}

void FileSlot::writeLines(std::string_view endedLines, Where where) {
  if (mode_ == Mode::Closed) raise(kBadFileNameOrNumber, where);
  if (mode_ == Mode::Reading) raise(kBadFileMode, where);
  append(endedLines, where);
}

void FileSlot::append(std::string_view bytes, const Where& where) {
  while (!bytes.empty()) {
    size_t n = std::min(bytes.size(), kBufferSize - used_);
    std::copy_n(bytes.data(), n, buffer_.data() + used_);
    used_ += n;
    bytes.remove_prefix(n);
    // Flushing as soon as the buffer is full leaves room for the next round, so n is at least 1.
    // With 500 bytes waiting, a text of 20 puts in 12, flushes 512 and keeps 8.
    if (used_ == kBufferSize) flush(where);
  }
}

int FileSlot::writeOut() noexcept {
  int err = 0;
  // The old contents go only when something new reaches the disk, or at close.
  if (cutPending_) {
    cutPending_ = false;
    if (int r = disk_.truncate(fd_); r < 0) err = -r;
  }
  if (err == 0) {
    err = writeAll([this](const char* bytes, size_t n) { return disk_.write(fd_, bytes, n); }, buffer_.data(), used_);
  }
  used_ = 0;  // what fitted stays on disk; the rest is not tried again
  return err;
}

void FileSlot::flush(const Where& where) {
  if (int err = writeOut()) {
    closeQuietly();  // the file is closed before the failure goes up
    raise(failureForErrno(err, FileOp::Write), where);
  }
}

void FileSlot::close(Where where) {
  if (mode_ == Mode::Closed) return;
  if (mode_ == Mode::Writing) flush(where);
  int fd = fd_;
  bool writing = mode_ == Mode::Writing;
  // The slot is marked closed before the disk is asked, so a failure raised below leaves it
  // reusable and the descriptor is not closed twice.
  mode_ = Mode::Closed;
  fd_ = -1;
  reader_.reset();
  int r = disk_.close(fd);
  if (r < 0 && writing) raise(failureForErrno(-r, FileOp::Close), where);
}

void FileSlot::closeQuietly() noexcept {
  if (mode_ == Mode::Closed) return;
  if (mode_ == Mode::Writing) writeOut();
  disk_.close(fd_);
  mode_ = Mode::Closed;
  fd_ = -1;
  reader_.reset();
}

}  // namespace qz
