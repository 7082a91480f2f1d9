// Fakes and fixtures shared by the unit tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "control/host.h"
#include "fenced_disk.h"
#include "io/clock.h"
#include "io/console/exits.h"
#include "io/console/key_source.h"
#include "io/console/screen.h"
#include "io/failure.h"
#include "io/files/disk.h"
#include "memory_disk.h"

namespace qz::test {

/// Keys from a list; running out ends the input as a pipe would.
class ScriptedKeys final : public KeySource {
 public:
  ScriptedKeys() = default;
  explicit ScriptedKeys(std::vector<Key> keys) : keys_(keys.begin(), keys.end()) {}
  ScriptedKeys& type(std::string_view text) {
    for (char c : text) keys_.push_back(Key::ordinary(static_cast<std::uint8_t>(c)));
    return *this;
  }
  ScriptedKeys& press(Key k) {
    keys_.push_back(std::move(k));
    return *this;
  }
  Key wait() override {
    if (keys_.empty()) throw InputEnded{};
    return next();
  }
  size_t takeText(char* out, size_t max) override {
    size_t n = 0;
    while (n < max && !keys_.empty() && isPlainCharacter(keys_.front())) out[n++] = next().bytes[0];
    return n;
  }
  /// A key typed once the keyboard has been emptied one more time (the answer
  /// to a key prompt); each call waits for one emptying more than the last.
  ScriptedKeys& later(Key k) {
    later_.push_back(std::move(k));
    return *this;
  }
  void discardPending() override {
    discarded_ += keys_.size();
    keys_.clear();
    if (!later_.empty()) {
      keys_.push_back(later_.front());
      later_.pop_front();
    }
  }
  void pause(int) override {}
  bool interactive() const override { return interactive_; }

  void setInteractive(bool on) { interactive_ = on; }
  size_t remaining() const { return keys_.size(); }
  size_t discarded() const { return discarded_; }

 private:
  Key next() {
    Key k = keys_.front();
    keys_.pop_front();
    return k;
  }
  std::deque<Key> keys_;
  std::deque<Key> later_;
  bool interactive_ = false;
  size_t discarded_ = 0;
};

inline Key enter() { return Key::ordinary(kEnter); }
inline Key ext(std::uint8_t scan) { return Key::extended(scan); }

// A clock that moves on by a step at every reading, so that the order and the
// number of readings show in what is written.
class AdvancingClock final : public Clock {
 public:
  AdvancingClock(ClockReading start, int stepHundredths) : next_(start), step_(stepHundredths) {}
  ClockReading now() override {
    ++reads_;
    ClockReading r = next_;
    advance(next_, step_);
    return r;
  }
  int reads() const { return reads_; }

 private:
  // Carries through seconds, minutes, hours and into the next day of the month.
  static void advance(ClockReading& r, int hundredths) {
    long total = ((r.hour * 60L + r.minute) * 60 + r.second) * 100 + r.hundredths + hundredths;
    if (total >= 24L * 3600 * 100) {
      total -= 24L * 3600 * 100;
      if (++r.day > 31) r.day = 1, ++r.month;
      if (r.month > 12) r.month = 1, ++r.year;
    }
    r.hundredths = static_cast<int>(total % 100);
    r.second = static_cast<int>(total / 100 % 60);
    r.minute = static_cast<int>(total / 6000 % 60);
    r.hour = static_cast<int>(total / 360000);
  }
  ClockReading next_;
  int step_;
  int reads_ = 0;
};

class FakeHost final : public Host {
 public:
  explicit FakeHost(std::vector<std::string> givenArgs = {}, int refusedWith = 0)
      : args(std::move(givenArgs)), refusal(refusedWith) {}
  const std::vector<std::string>& arguments() const override { return args; }
  void handBackTerminal() override {
    ++handedBack;
    if (onHandBack) onHandBack();
  }
  /// Records the file open on fd, as the system would run it, its first bytes
  /// and the arguments.
  int replaceProcess(int fd, const std::vector<std::string>& given) override {
    if (disk != nullptr) {
      replacedWith = disk->pathOf(fd);
      ran = disk->files.at(replacedWith).substr(0, 64);
    } else {
      std::error_code ec;
      replacedWith = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string();
      char head[64];
      ssize_t n = ::pread(fd, head, sizeof head, 0);
      ran.assign(head, n > 0 ? static_cast<size_t>(n) : 0);
    }
    argv = given;
    return -refusal;
  }
  std::string ownSetupProgram() const override { return setupProgram; }
  std::vector<std::string> args;
  int refusal;  ///< the errno the system refuses the start with
  int handedBack = 0;
  std::function<void()> onHandBack;  ///< runs between the key prompt and the exec
  std::string replacedWith;
  std::string ran;
  std::vector<std::string> argv;
  std::string setupProgram = "/opt/qz/bin/qzsetup";  ///< the one advice names
  /// The disk whose descriptor the program is given by, when it is in memory.
  const MemoryDisk* disk = nullptr;
};

/// A scratch directory that is the working directory while the test runs.
class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qz-unit-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    FencedDisk::holdTo(dir_);
    umask_ = ::umask(022);  // files a test makes are the user's and nobody else may change them
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
    FencedDisk::root().clear();
    ::umask(umask_);
  }
  void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string readFile(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool exists(const std::string& name) { return std::filesystem::exists(dir_ / name); }

  std::filesystem::path dir_;
  std::filesystem::path old_;
  mode_t umask_ = 022;
};

/// Gives a file or link to another user (nobody), as one who planted it; false
/// when only root could.
inline bool giveAway(const std::filesystem::path& p) {
  return ::geteuid() == 0 && ::lchown(p.c_str(), 65534, 65534) == 0;
}

/// The number of the failure f raises, or 0 when it raises none.
inline int failureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Failure& e) {
    return e.number();
  }
  return 0;
}

/// Up to n items from next(); a failure is recorded as "#number" and ends the list.
inline std::vector<std::string> readItems(const std::function<std::string()>& next, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    try {
      out.push_back(next());
    } catch (const Failure& f) {
      out.push_back("#" + std::to_string(f.number()));
      break;
    }
  }
  return out;
}

/// A row of the screen with trailing blanks removed, for readable comparisons.
inline std::string rowText(const Screen& s, int row) {
  std::string r(s.row(row));
  r.erase(r.find_last_not_of(' ') + 1);
  return r;
}

/// Every row, one string each, trailing blanks removed.
inline std::vector<std::string> screenRows(const Screen& s) {
  std::vector<std::string> rows;
  for (int r = 1; r <= Screen::kRows; ++r) rows.push_back(rowText(s, r));
  return rows;
}

inline std::string goldenFile(const std::string& name) {
  std::ifstream in(std::string(QZ_GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace qz::test
