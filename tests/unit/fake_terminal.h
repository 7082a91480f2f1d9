// A terminal in memory: input comes in scripted chunks, output is recorded.
#pragma once

#include <deque>
#include <string>

#include "io/terminal.h"

namespace qz::test {

class FakeTerminal final : public Terminal {
 public:
  explicit FakeTerminal(bool tty = true) : tty_(tty) {}

  void queueInput(std::string bytes) { input_.push_back(std::move(bytes)); }
  void endInput() { ended_ = true; }

  bool inputIsTerminal() const override { return tty_; }
  bool outputIsTerminal() const override { return tty_; }
  ReadResult read(int timeoutMs) override {
    ++reads_;
    if (timeoutMs < 0) ++blockingReads_;
    ReadResult r;
    if (!input_.empty()) {
      r.bytes = input_.front();
      input_.pop_front();
    } else if (ended_) {
      r.ended = true;
    } else if (timeoutMs < 0) {
      r.ended = true;  // a test that blocks forever has run out of script
    }
    return r;
  }
  void write(std::string_view bytes) override { screenBytes_ += bytes; }
  void writeOutput(std::string_view bytes) override { output_ += bytes; }
  bool checkResize() override {
    bool r = resized_;
    resized_ = false;
    return r;
  }
  int rows() override { return rows_; }
  int cols() override { return cols_; }
  TermCaps caps() override { return xtermCaps(true); }
  void describeKeys(KeyDecoder&) override {}
  bool utf8() const override { return true; }
  int escapeDelayMs() const override { return KeyDecoder::kEscapeTimeoutMs; }
  void setEmergencyLeave(std::string_view bytes) override { emergency_ = bytes; }
  void sleepMs(int) override {}
  void restore() override { ++restores_; }
  void resume() override { ++resumes_; }

  void resize(int rows, int cols) {
    rows_ = rows, cols_ = cols;
    resized_ = true;
  }

  std::string screenBytes_;
  std::string output_;
  std::string emergency_;
  int reads_ = 0;
  int blockingReads_ = 0;
  int restores_ = 0;
  int resumes_ = 0;

 private:
  bool tty_;
  bool ended_ = false;
  bool resized_ = false;
  int rows_ = 25, cols_ = 80;
  std::deque<std::string> input_;
};

}  // namespace qz::test
