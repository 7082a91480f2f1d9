// The seam between the file slot and the file system, so a test can stand a
// full disk or a failing device in for the real one.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qz {

/// Whether a new file may take a path's place in one step (a rename over it).
struct Replaceable {
  enum class Answer {
    Yes,
    NotARegularFile,   ///< something else has the name
    DirectoryRefuses,  ///< the directory takes no new entry from the user; err says why
    OwnerOnly,         ///< another user's file in a sticky directory: only its owner may replace it
  };
  Answer answer = Answer::Yes;
  int err = 0;
};

class Disk {
 public:
  virtual ~Disk() = default;
  /// A regular file that the user or root owns and nobody else may change, as
  /// ssh asks of its files, with no second name (hard link), in a directory
  /// that holds it as openProgram asks: only such a file is trusted to say what
  /// the user's command file runs. Anything else is never opened, so a FIFO
  /// cannot hold the open and a device is never touched. A descriptor, or
  /// -errno (-EACCES).
  virtual int openRead(const std::string& path) = 0;
  /// A regular file of the user's own with no second name, or a new one
  /// readable and writable by the owner only; locked against a second writer, its contents left until
  /// truncate. Another user's file is refused (-EACCES): it would receive the
  /// password. A descriptor, or -errno.
  virtual int openWrite(const std::string& path) = 0;
  /// Cuts the file to nothing. 0 or -errno.
  virtual int truncate(int fd) = 0;
  /// A file that did not exist, made readable and writable by the owner only;
  /// never a link. A descriptor, or -errno (-EEXIST when the name is taken).
  virtual int createNew(const std::string& path) = 0;
  /// Puts what was written on the disk itself. 0 or -errno.
  virtual int sync(int fd) = 0;
  /// Replaces to with from in one step. 0 or -errno.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int remove(const std::string& path) = 0;
  /// Bytes moved, or -errno.
  virtual ssize_t read(int fd, char* buf, size_t n) = 0;
  virtual ssize_t write(int fd, const char* buf, size_t n) = 0;
  /// 0 or -errno.
  virtual int close(int fd) = 0;
  /// The working directory, or "" when it cannot be named.
  virtual std::string currentDirectory() = 0;
  /// 0 and the entries of dir, or -errno.
  virtual int list(const std::string& dir, std::vector<std::string>& names) = 0;
  virtual bool exists(const std::string& path) = 0;
  /// Asked before anything is typed that will replace path; a link is not followed.
  virtual Replaceable mayReplace(const std::string& path) = 0;
  /// 0 and where path leads once the links in it are followed, as a path from
  /// the root; a link another user owns is not followed (-EACCES). Or -errno.
  virtual int followOwnLinks(const std::string& path, std::string& target) = 0;
  /// A program that may be run: opened as openRead opens, and every directory
  /// that holds it or a link to it is one that only the user or root can change.
  /// Run through the descriptor, it is the very file that was vetted. A
  /// descriptor, or -errno (-EACCES).
  virtual int openProgram(const std::string& path) = 0;
};

/// The process's own file system.
Disk& posixDisk();

}  // namespace qz
