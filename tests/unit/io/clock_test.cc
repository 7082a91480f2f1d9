/*
 * Checks the date and time texts made from fixed clock readings, then that a live reading of the
 * system clock has believable fields.
 */
#include "io/clock.h"

#include <gtest/gtest.h>

namespace qz {
namespace {

struct TimeCase {
  ClockReading at;
  const char* date;
  const char* time;
};

TEST(Clock, DateAndTimeTexts) {
  // Hundredths of 50 or more round the time up a second, carrying into minutes and hours:
  // 12:59:59.99 gives "13:00:00". The carry stops at the hour, so 23:59:59.50 gives "24:00:00" and
  // the date stays 12-31-2026.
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
  // The live value differs on each run, so only bounds are checked; a machine whose clock is set
  // before 2024 fails here.
  EXPECT_GE(r.year, 2024);
  EXPECT_GE(r.month, 1);
  EXPECT_LE(r.month, 12);
  EXPECT_LT(r.hundredths, 100);
  EXPECT_EQ(dateText(r).size(), 10u);
}

}  // namespace
}  // namespace qz
