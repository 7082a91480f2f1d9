#include "io/clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "io/failure.h"
#include "test_support.h"

namespace qz {
namespace {

struct TimeCase {
  ClockReading at;
  const char* date;
  const char* time;
};

TEST(Clock, DateAndTimeTexts) {
  // Hundredths round to the nearest second, 50 going up, and the carry runs on: 12:59:59.99 gives
  // 13:00:00. At the day's end it stops at 24:00:00, because the date text stays on the old day.
  const TimeCase cases[] = {
      {{2026, 12, 22, 9, 5, 7, 0}, "12-22-2026", "09:05:07"},
      {{1991, 3, 4, 0, 0, 0, 0}, "03-04-1991", "00:00:00"},
      {{2026, 1, 1, 12, 0, 0, 49}, "01-01-2026", "12:00:00"},
      {{2026, 1, 1, 12, 0, 0, 50}, "01-01-2026", "12:00:01"},
      {{2026, 1, 1, 12, 0, 59, 50}, "01-01-2026", "12:01:00"},
      {{2026, 1, 1, 12, 59, 59, 99}, "01-01-2026", "13:00:00"},
      {{2026, 12, 31, 23, 59, 59, 49}, "12-31-2026", "23:59:59"},
      {{2026, 12, 31, 23, 59, 59, 50}, "12-31-2026", "24:00:00"},
      {{2026, 12, 31, 23, 59, 59, 70}, "12-31-2026", "24:00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dateText(c.at), c.date);
    EXPECT_EQ(timeText(c.at), c.time) << c.date << " " << c.at.hour << ":" << c.at.minute << ":" << c.at.second << "."
                                      << c.at.hundredths;
  }
}

TEST(Clock, SystemClockReadsPlausibleLocalTime) {
  ClockReading r = systemClock().now();
  EXPECT_GE(r.year, 2024);
  EXPECT_GE(r.month, 1);
  EXPECT_LE(r.month, 12);
  EXPECT_LT(r.hundredths, 100);
  EXPECT_EQ(dateText(r).size(), 10u);
}

// Stand-ins for clock_gettime: one that fails as a 32-bit time_t does past
// 2038, and readings either side of that second and far beyond it.
int clockThatFails(clockid_t, struct timespec*) {
  errno = EOVERFLOW;
  return -1;
}
template <std::int64_t Seconds>
int clockAt(clockid_t, struct timespec* ts) {
  ts->tv_sec = static_cast<time_t>(Seconds);
  // At .99 each reading rounds up, so 946684799, which is 23:59:59 on 12-31-1999, must show as
  // 24:00:00 under the old date.
  ts->tv_nsec = 990'000'000;
  return 0;
}

// Universal time for the duration of a test, whatever the machine's zone.
class InUniversalTime : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = ::getenv("TZ");
    hadZone_ = tz != nullptr;
    // Copied, since the setenv below may invalidate the pointer getenv returned.
    if (hadZone_) zone_ = tz;
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
  }
  void TearDown() override {
    if (hadZone_) {
      ::setenv("TZ", zone_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  bool hadZone_ = false;
  std::string zone_;
};

TEST_F(InUniversalTime, AClockThatCannotBeReadIsAFailureNot1970) {
  EXPECT_EQ(test::failureOf([] { readClock(clockThatFails); }), kDeviceUnavailable);
}

// Past 2038-01-19 03:14:07 a 32-bit time_t wraps to 1901: the date must not.
TEST_F(InUniversalTime, DatesPast2038AreRead) {
  struct Case {
    ClockCall call;
    const char* date;
    const char* time;
  };
  const Case cases[] = {
      {clockAt<2147483647>, "01-19-2038", "03:14:08"},  // the last second of 32 bits, .99 rounded up
      {clockAt<2147483648LL>, "01-19-2038", "03:14:09"},
      {clockAt<4102444800LL>, "01-01-2100", "00:00:01"},
      {clockAt<946684799>, "12-31-1999", "24:00:00"},
  };
  for (const auto& c : cases) {
    ClockReading r = readClock(c.call);
    EXPECT_EQ(dateText(r), c.date);
    EXPECT_EQ(timeText(r), c.time) << c.date;
  }
}

}  // namespace
}  // namespace qz
