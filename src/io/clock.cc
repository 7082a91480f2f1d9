#include "io/clock.h"

#include <cstdio>
#include <ctime>

#include "io/failure.h"

namespace qz {
namespace {

class SystemClock final : public Clock {
 public:
  ClockReading now() override { return readClock(::clock_gettime); }
};

}  // namespace

ClockReading readClock(ClockCall call) {
  struct timespec ts {};
  struct tm local {};
  // A clock that cannot be read, or a time the calendar cannot hold, is a
  // failure of the device: the command file never says 1970.
  if (call(CLOCK_REALTIME, &ts) != 0 || localtime_r(&ts.tv_sec, &local) == nullptr) raise(kDeviceUnavailable);
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(ts.tv_nsec / 10'000'000)};
}

Clock& systemClock() {
  static SystemClock clock;
  return clock;
}

std::string dateText(const ClockReading& r) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", r.month % 100, r.day % 100, r.year % 10000);
  return buf;
}

std::string timeText(const ClockReading& r) {
  // Rounding on the total lets the carry reach minutes and hours: 12:59:59 with 50 hundredths
  // makes 46800, shown as 13:00:00.
  int seconds = r.hour * 3600 + r.minute * 60 + r.second + (r.hundredths >= 50 ? 1 : 0);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", (seconds / 3600) % 100, seconds / 60 % 60, seconds % 60);
  return buf;
}

}  // namespace qz
