// A disk in memory for tests and fuzzing: files by path, a log of every call,
// and failures injected per operation, so a test can say "the third write finds
// the disk full" or "close reports an I/O error" without root, /tmp or a real
// full disk, and can never fill the machine's.
#pragma once

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "io/files/disk.h"
#include "io/files/replace_file.h"

namespace qz::test {

// A replace is made of the real steps (replaceThrough), each logged and each
// open to an injected failure.
class MemoryDisk : public Disk, public ReplaceSteps {
 public:
  enum class Op { OpenRead, OpenWrite, Truncate, CreateNew, Sync, Rename, Remove, Read, Write, Close };

  explicit MemoryDisk(std::string cwd = "/m") : cwd_(std::move(cwd)) { dirs.insert({"/", cwd_}); }

  std::map<std::string, std::string> files;
  std::set<std::string> dirs;
  /// Every call that changes or reads a file, in order: "write /m/T.CMD 512".
  std::vector<std::string> log;
  /// Bytes the disk takes in all before it is full.
  size_t room = SIZE_MAX;
  /// What a write meets once room is used up: a full disk, or EFBIG for a file
  /// size limit, EIO for a failing device.
  int fullError = ENOSPC;

  /// The call of op after `after` successful ones fails with err (once).
  void failOn(Op op, int err, int after = 0) { faults_.push_back({op, err, after}); }

  int openRead(const std::string& p) override {
    if (int err = fault(Op::OpenRead, "openRead " + p)) return -err;
    if (files.count(p) == 0) return dirs.count(dirOf(p)) ? -ENOENT : -ENOTDIR;
    return open(p);
  }
  int openWrite(const std::string& p, bool& created) override {
    created = false;
    if (int err = fault(Op::OpenWrite, "openWrite " + p)) return -err;
    if (dirs.count(p) != 0) return -EISDIR;
    if (dirs.count(dirOf(p)) == 0) return -ENOENT;
    created = files.count(p) == 0;
    files[p];
    return open(p);
  }
  int truncate(int fd) override {
    if (int err = fault(Op::Truncate, "truncate " + pathOf(fd))) return -err;
    files[pathOf(fd)].clear();
    return 0;
  }
  int createNew(const std::string& p) override {
    if (int err = fault(Op::CreateNew, "createNew " + p)) return -err;
    if (files.count(p) != 0) return -EEXIST;
    if (dirs.count(dirOf(p)) == 0) return -ENOENT;
    files[p];
    return open(p);
  }
  int sync(int fd) override { return -fault(Op::Sync, "sync " + pathOf(fd)); }
  int rename(const std::string& from, const std::string& to) override {
    if (int err = fault(Op::Rename, "rename " + from + " " + to)) return -err;
    if (files.count(from) == 0) return -ENOENT;
    files[to] = files[from];
    files.erase(from);
    return 0;
  }
  int remove(const std::string& p) override {
    if (int err = fault(Op::Remove, "remove " + p)) return -err;
    return files.erase(p) != 0 ? 0 : -ENOENT;
  }
  ssize_t read(int fd, char* b, size_t n) override {
    if (int err = fault(Op::Read, "read " + pathOf(fd))) return -err;
    Open& o = opened(fd);
    const std::string& f = files[o.path];
    size_t take = std::min(n, f.size() - std::min(o.at, f.size()));
    std::memcpy(b, f.data() + o.at, take);
    o.at += take;
    return static_cast<ssize_t>(take);
  }
  ssize_t write(int fd, const char* b, size_t n) override {
    if (int err = fault(Op::Write, "write " + pathOf(fd) + " " + std::to_string(n))) return -err;
    if (room == 0) return -fullError;
    size_t take = std::min(n, room);
    room -= take;
    files[pathOf(fd)].append(b, take);
    return static_cast<ssize_t>(take);
  }
  int close(int fd) override {
    int err = fault(Op::Close, "close " + pathOf(fd));
    opened(fd).closed = true;  // closed even when close reports an error, as close(2) does
    return -err;
  }
  std::string currentDirectory() override { return cwd_; }
  int list(const std::string& d, std::vector<std::string>& names) override {
    if (dirs.count(d) == 0) return -ENOENT;
    std::string prefix = d == "/" ? "/" : d + "/";
    auto add = [&](const std::string& p) {
      if (p.size() > prefix.size() && p.rfind(prefix, 0) == 0 && p.find('/', prefix.size()) == std::string::npos) {
        names.push_back(p.substr(prefix.size()));
      }
    };
    for (const auto& [path, bytes] : files) add(path);
    for (const auto& dir : dirs) add(dir);
    std::sort(names.begin(), names.end());
    return 0;
  }
  bool exists(const std::string& p) override { return files.count(p) != 0 || dirs.count(p) != 0; }
  OpenFile openProgram(const std::string& p) override { return OpenFile(*this, openRead(p)); }
  int replaceFile(const std::string& p, std::string_view bytes) override { return replaceThrough(*this, p, bytes); }
  Replaceable mayReplace(const std::string& p) override {
    if (dirs.count(p) != 0) return {Replaceable::Answer::NotARegularFile};
    if (dirs.count(dirOf(p)) == 0) return {Replaceable::Answer::DirectoryRefuses, ENOENT};
    return {};
  }
  /// A memory disk has no links.
  int followOwnLinks(const std::string& p, std::string& target) override {
    target = p;
    return 0;
  }

  /// The paths of the descriptors still open, in the order they were opened.
  std::vector<std::string> openFiles() const {
    std::vector<std::string> paths;
    for (const Open& o : open_) {
      if (!o.closed) paths.push_back(o.path);
    }
    return paths;
  }
  /// The file that descriptor fd was opened on.
  std::string pathOf(int fd) const { return opened(fd).path; }
  /// Descriptors still open.
  int openCount() const {
    return static_cast<int>(std::count_if(open_.begin(), open_.end(), [](const Open& o) { return !o.closed; }));
  }

 private:
  struct Open {
    std::string path;
    size_t at = 0;
    bool closed = false;
  };
  struct Fault {
    Op op;
    int err;
    int after;
  };

  static std::string dirOf(const std::string& p) {
    size_t slash = p.find_last_of('/');
    return slash == 0 ? "/" : p.substr(0, slash);
  }
  // Descriptor numbers the process cannot hold (from its hard limit up), so
  // code that closes one for real (an owned descriptor going out of scope)
  // never closes the process's own standard error or a test runner's pipe.
  static int firstDescriptor() {
    constexpr rlim_t kRoomAbove = 1 << 20;
    struct rlimit limit {};
    rlim_t first = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_max : 1 << 20;
    return static_cast<int>(std::min<rlim_t>(std::max<rlim_t>(first, 1 << 16), INT_MAX - kRoomAbove));
  }
  Open& opened(int fd) { return open_.at(static_cast<size_t>(fd - base_)); }
  const Open& opened(int fd) const { return open_.at(static_cast<size_t>(fd - base_)); }
  int open(const std::string& p) {
    open_.push_back({p, 0, false});
    return base_ + static_cast<int>(open_.size() - 1);
  }
  // Logs the call; the errno of an injected failure, or 0.
  int fault(Op op, std::string entry) {
    log.push_back(std::move(entry));
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
      if (it->op != op) continue;
      if (it->after-- > 0) continue;
      int err = it->err;
      faults_.erase(it);
      return err;
    }
    return 0;
  }

  std::string cwd_;
  int base_ = firstDescriptor();
  std::vector<Open> open_;
  std::vector<Fault> faults_;
};

}  // namespace qz::test
