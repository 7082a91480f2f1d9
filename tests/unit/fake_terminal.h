// A terminal in memory: input and signals come in scripted reads, output is recorded.
#pragma once

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <string>

#include "io/terminal/terminal.h"
#include "io/terminal/terminal_setup.h"

namespace qz::test {

class FakeTerminal final : public Terminal {
 public:
  explicit FakeTerminal(bool tty = true) : tty_(tty) {}

  /// What the console is told at start: a UTF-8 xterm, or redirected streams.
  TerminalSetup setup() const {
    TerminalSetup s;
    s.inputIsTerminal = s.outputIsTerminal = tty_;
    return s;
  }

  void queueInput(std::string bytes) {
    ReadResult r;
    r.bytes = std::move(bytes);
    queue(r);
  }
  /// One read that brings whatever the result holds (a signal, say).
  void queue(ReadResult r) { reads_.push_back(std::move(r)); }
  /// The user types nothing for as long as the program waits: a read with a
  /// time limit runs out; one without would never return, so the input ends.
  void queueIdle() {
    ReadResult r;
    r.waitedMs = kIdle;
    queue(r);
  }
  /// The user types nothing for ms milliseconds: reads with a limit use the
  /// time up a piece at a time, and one that waits not at all uses none of it.
  void queueQuiet(int ms) {
    ReadResult r;
    r.waitedMs = ms;
    r.readError = kQuiet;
    queue(r);
  }
  void endInput() { ended_ = true; }
  void resize(int rows, int cols) {
    size_ = {rows, cols};
    ReadResult r;
    r.resized = true;
    queue(r);
  }

  ReadResult read(int timeoutMs) override {
    // A program that reads again and again without waiting spins: the test
    // fails here instead of running for ever.
    if (++readCount > kReadLimit) throw std::runtime_error("more than " + std::to_string(kReadLimit) + " reads");
    if (timeoutMs < 0) ++blockingReads;
    ReadResult r;
    if (!reads_.empty() && reads_.front().readError == kQuiet) {
      ReadResult& quiet = reads_.front();
      r.waitedMs = timeoutMs < 0 ? quiet.waitedMs : std::min(timeoutMs, quiet.waitedMs);
      quiet.waitedMs -= r.waitedMs;
      if (quiet.waitedMs == 0) reads_.pop_front();
    } else if (!reads_.empty() && reads_.front().waitedMs == kIdle) {
      reads_.pop_front();
      if (timeoutMs < 0) ++blockedWhileIdle;
      r.ended = timeoutMs < 0;
      r.waitedMs = std::max(timeoutMs, 0);
    } else if (!reads_.empty()) {
      r = reads_.front();
      reads_.pop_front();
    } else if (ended_ || timeoutMs < 0) {
      r.ended = true;  // a test that blocks for ever has run out of script
    } else {
      r.waitedMs = timeoutMs;  // nothing came in all that time
    }
    return r;
  }
  void write(std::string_view bytes) override { (tty_ ? screenBytes : output) += bytes; }
  TerminalSize size() override { return size_; }
  void restore() override { ++restores; }

  std::string screenBytes;
  std::string output;
  int readCount = 0;
  int blockingReads = 0;
  int restores = 0;
  int blockedWhileIdle = 0;  ///< waits without a limit where the user typed nothing

 private:
  static constexpr int kIdle = -1;
  static constexpr int kQuiet = -1;  // as readError: a stretch of quiet time
  static constexpr int kReadLimit = 100000;
  bool tty_;
  bool ended_ = false;
  TerminalSize size_;
  std::deque<ReadResult> reads_;
};

}  // namespace qz::test
