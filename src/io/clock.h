// The clock, behind a seam so tests can set it.
#pragma once

#include <time.h>

#include <string>

namespace qz {

struct ClockReading {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual ClockReading now() = 0;
};

/// Local time; a clock that cannot be read raises kDeviceUnavailable.
Clock& systemClock();

/// clock_gettime(2), or a stand-in for it.
using ClockCall = int (*)(clockid_t, struct timespec*);
/// The local time of call's CLOCK_REALTIME, as systemClock reads it.
ClockReading readClock(ClockCall call);

/// "MM-DD-YYYY".
std::string dateText(const ClockReading& r);
/// "HH:MM:SS", hundredths rounded; the hour is not wrapped, so the last half
/// second of the day reads "24:00:00".
std::string timeText(const ClockReading& r);

inline std::string currentDate(Clock& clock) { return dateText(clock.now()); }
inline std::string currentTime(Clock& clock) { return timeText(clock.now()); }

}  // namespace qz
