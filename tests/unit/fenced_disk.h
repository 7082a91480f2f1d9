// The real disk held to the running test's scratch directory. However wrong
// the code under test is about a path, a unit test on the real disk creates,
// writes, replaces or removes nothing outside it: such a call fails the test,
// naming the path, and is refused (-EACCES) with the disk untouched. Reading
// stays open everywhere, as tests read the system's programs and terminfo; a
// descriptor opened for reading takes no write and no truncate.
#pragma once

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "io/files/disk.h"
#include "io/files/replace_file.h"

namespace qz::test {

class FencedDisk final : public Disk, public ReplaceSteps {
 public:
  /// The directory every change must stay in; "" while no test has one, when
  /// every change is refused.
  static std::string& root() {
    static std::string dir;
    return dir;
  }
  static void holdTo(const std::string& dir) {
    char real[PATH_MAX];
    root() = ::realpath(dir.c_str(), real) != nullptr ? real : "";
  }

  int openWrite(const std::string& p, bool& created) override {
    created = false;
    return refused(p) ? -EACCES : posixDisk().openWrite(p, created);
  }
  int replaceFile(const std::string& p, std::string_view bytes) override {
    return refused(p) ? -EACCES : posixDisk().replaceFile(p, bytes);
  }
  int createNew(const std::string& p) override { return refused(p) ? -EACCES : posixReplaceSteps().createNew(p); }
  int rename(const std::string& from, const std::string& to) override {
    return refused(from) || refused(to) ? -EACCES : posixReplaceSteps().rename(from, to);
  }
  int remove(const std::string& p) override { return refused(p) ? -EACCES : posixReplaceSteps().remove(p); }

  int openRead(const std::string& p) override { return posixDisk().openRead(p); }
  OpenFile openProgram(const std::string& p) override { return posixDisk().openProgram(p); }
  int truncate(int fd) override { return posixDisk().truncate(fd); }
  int sync(int fd) override { return posixReplaceSteps().sync(fd); }
  ssize_t read(int fd, char* b, size_t n) override { return posixDisk().read(fd, b, n); }
  ssize_t write(int fd, const char* b, size_t n) override { return posixDisk().write(fd, b, n); }
  int close(int fd) override { return posixDisk().close(fd); }
  std::string currentDirectory() override { return posixDisk().currentDirectory(); }
  int list(const std::string& d, std::vector<std::string>& n) override { return posixDisk().list(d, n); }
  bool exists(const std::string& p) override { return posixDisk().exists(p); }
  Replaceable mayReplace(const std::string& p) override { return posixDisk().mayReplace(p); }
  int followOwnLinks(const std::string& p, std::string& t) override { return posixDisk().followOwnLinks(p, t); }

  /// Where path leads from the working directory, as the system would take
  /// it: each link on the way followed (the last one too when followLast), "."
  /// and ".." taken in turn, the part that does not exist yet as written. ""
  /// when it cannot be told (a loop of links, no working directory).
  static std::string resolve(const std::string& path, bool followLast) {
    std::string at;
    if (path.empty() || path[0] != '/') {
      char cwd[PATH_MAX];
      if (::getcwd(cwd, sizeof cwd) == nullptr) return "";
      at = cwd;
      if (at == "/") at.clear();  // the root is "" here, so that no name starts "//"
    }
    std::deque<std::string> parts = split(path);
    for (int links = 0; !parts.empty();) {
      std::string part = parts.front();
      parts.pop_front();
      if (part == ".") continue;
      if (part == "..") {
        at.erase(at.find_last_of('/') == std::string::npos ? 0 : at.find_last_of('/'));
        continue;
      }
      std::string next = at + "/" + part;
      struct stat st {};
      if ((parts.empty() && !followLast) || ::lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        at = next;
        continue;
      }
      if (++links > 40) return "";
      char target[PATH_MAX];
      ssize_t n = ::readlink(next.c_str(), target, sizeof target - 1);
      if (n < 0) return "";
      std::string to(target, static_cast<size_t>(n));
      if (!to.empty() && to[0] == '/') at.clear();
      std::deque<std::string> more = split(to);
      parts.insert(parts.begin(), more.begin(), more.end());
    }
    return at.empty() ? "/" : at;
  }

 private:
  static std::deque<std::string> split(const std::string& path) {
    std::deque<std::string> parts;
    for (size_t from = 0; from <= path.size();) {
      size_t slash = path.find('/', from);
      if (slash == std::string::npos) slash = path.size();
      if (slash > from) parts.push_back(path.substr(from, slash - from));
      from = slash + 1;
    }
    return parts;
  }

  static bool inside(const std::string& where) {
    const std::string& dir = root();
    if (where == "/dev/null") return true;  // takes anything and keeps nothing
    return !dir.empty() && where.size() > dir.size() && where.compare(0, dir.size(), dir) == 0 &&
           where[dir.size()] == '/';
  }

  // Both the name itself (what a rename or an unlink changes) and, when it is
  // a link, where the link leads (what an open writes) must lie inside.
  static bool refused(const std::string& path) {
    std::string name = resolve(path, false);
    std::string target = resolve(path, true);
    if (inside(name) && inside(target)) return false;
    ADD_FAILURE() << "the disk was asked to change \"" << path << "\", which is " << (inside(name) ? target : name)
                  << ", outside the test's scratch directory \"" << root() << "\"";
    return true;
  }
};

/// The real disk for a unit test: the process's own, fenced.
inline FencedDisk& realDisk() {
  static FencedDisk disk;
  return disk;
}

}  // namespace qz::test
