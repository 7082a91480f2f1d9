// The one answer to a failure: off until start-up arms it, then any failure
// hands over to the setup program; a failure during that is fatal.
#pragma once

namespace qz {

class ErrorTrap {
 public:
  enum class State { Off, Armed, Handling };

  void arm() {
    if (state_ == State::Off) state_ = State::Armed;
  }
  /// True when the failure should hand over; from then on every failure is fatal.
  bool beginHandling() {
    bool armed = state_ == State::Armed;
    state_ = State::Handling;
    return armed;
  }
  State state() const { return state_; }

 private:
  State state_ = State::Off;
};

}  // namespace qz
