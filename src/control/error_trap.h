// The one answer to a failure: off until start-up arms it, then any failure
// hands over to the setup program. A failure during the hand-over is fatal: it
// is caught apart from the trap (see program.cc), so the trap is entered once.
#pragma once

namespace qz {

class ErrorTrap {
 public:
  void arm() { armed_ = true; }
  /// True when a failure should hand over rather than end with the fatal report.
  bool armed() const { return armed_; }

 private:
  bool armed_ = false;
};

}  // namespace qz
