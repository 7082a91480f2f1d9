// The seam between the program and the file system, so a test can stand a full
// disk or a failing device in for the real one. The disk keeps its own
// promises: nothing another user could have put in the way is written, read or
// run, and a file replaced is replaced whole or not at all. Its answers are
// values, -errno when refused (how errors travel: io/failure.h). A call that
// a signal interrupted before it moved a byte is made again below the seam
// (posix_calls.h): no answer is ever -EINTR, and no caller tries again.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace qz {

class Disk;

/// A file the disk opened, closed through the disk when it goes; or the
/// -errno of the refusal.
class OpenFile {
 public:
  OpenFile() = default;
  OpenFile(Disk& disk, int fdOrError) : disk_(&disk), fd_(fdOrError) {}
  OpenFile(OpenFile&& o) noexcept : disk_(o.disk_), fd_(o.fd_) { o.fd_ = -1; }
  OpenFile& operator=(OpenFile&& o) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile();
  /// The descriptor, or -errno.
  int fd() const { return fd_; }

 private:
  Disk* disk_ = nullptr;
  int fd_ = -1;
};

/// Whether a new file may take a path's place in one step (as replaceFile puts it).
struct Replaceable {
  enum class Answer {
    Yes,
    NotARegularFile,   ///< something else has the name
    DirectoryRefuses,  ///< the directory takes no new entry from the user; err says why
    OwnerOnly,         ///< another user's file in a sticky directory: only its owner may replace it
  };
  Answer answer = Answer::Yes;
  int err = 0;
  bool secondName = false;  ///< the file there has another name too (a hard link)
};

/// Who besides the user may change what a directory holds.
enum class DirectoryHold {
  Own,     ///< nobody else: the user's or root's, and nobody else may write it
  Shared,  ///< others may add to it, but only with the sticky bit (as /tmp)
  Open,    ///< others may rename or remove what is in it (no sticky bit, or another user's)
};

class Disk {
 public:
  virtual ~Disk() = default;
  /// Who else may change what the directory dir holds; Own when unknown.
  virtual DirectoryHold holdOf(const std::string& dir) {
    (void)dir;
    return DirectoryHold::Own;
  }
  /// A regular file that the user or root owns and nobody else may change, as
  /// ssh asks of its files, with no second name (hard link), in a directory
  /// that holds it as openProgram asks: only such a file is trusted to say what
  /// the user's command file runs. Anything else is never opened, so a FIFO
  /// cannot hold the open and a device is never touched. A descriptor, or
  /// -errno (-EACCES).
  virtual int openRead(const std::string& path) = 0;
  /// A regular file of the user's own with no second name, or a new one
  /// readable and writable by the owner only; locked against a second writer,
  /// its contents left until truncate. Another user's file is refused
  /// (-EACCES): it would receive the password. A descriptor, or -errno;
  /// created says whether the file was made by this call (then it holds no
  /// bytes, and has nothing to cut).
  virtual int openWrite(const std::string& path, bool& created) = 0;
  /// A program that may be run: opened as openRead opens, and every directory
  /// that holds it or a link to it is one that only the user or root can change.
  /// Run through the descriptor, it is the very file that was vetted.
  virtual OpenFile openProgram(const std::string& path) = 0;
  /// Cuts the file to nothing. 0 or -errno.
  virtual int truncate(int fd) = 0;
  /// Bytes moved, or -errno.
  virtual ssize_t read(int fd, char* buf, size_t n) = 0;
  virtual ssize_t write(int fd, const char* buf, size_t n) = 0;
  /// 0 or -errno.
  virtual int close(int fd) = 0;
  /// Puts bytes at path in one step: written to a new file beside it (mode
  /// 0600), flushed to the disk itself, then renamed over it. 0, or -errno
  /// with the old file as it was and nothing left beside it.
  virtual int replaceFile(const std::string& path, std::string_view bytes) = 0;
  /// Asked before anything is typed that replaceFile is to put at path; a link
  /// is not followed.
  virtual Replaceable mayReplace(const std::string& path) = 0;
  /// 0 and where path leads once the links in it are followed, as a path from
  /// the root; a link another user owns is not followed (-EACCES). Or -errno.
  virtual int followOwnLinks(const std::string& path, std::string& target) = 0;
  /// The working directory, or "" when it cannot be named.
  virtual std::string currentDirectory() = 0;
  /// 0 and the entries of dir, or -errno.
  virtual int list(const std::string& dir, std::vector<std::string>& names) = 0;
  virtual bool exists(const std::string& path) = 0;
};

/// The process's own file system.
Disk& posixDisk();

}  // namespace qz
