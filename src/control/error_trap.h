// The one answer to a failure: off until start-up arms it, then any failure
// hands over to the setup program; a failure during that is fatal.
#pragma once

namespace qz {

class ErrorTrap {
 public:
  void arm() { armed_ = true; }
  /// True when the failure should hand over; from then on every failure is fatal.
  bool beginHandling() {
    bool handOver = armed_ && !handling_;
    handling_ = true;
    return handOver;
  }

 private:
  bool armed_ = false;
  bool handling_ = false;
};

}  // namespace qz
