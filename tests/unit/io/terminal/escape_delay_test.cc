// ESCDELAY is taken only as a whole number of milliseconds from 1 to 10000:
// anything else leaves the decoder's own wait, so a stray value can neither
// make every Esc lone nor hold the keys for minutes.
#include "io/terminal/escape_delay.h"

#include <gtest/gtest.h>

namespace qz {
namespace {

TEST(EscapeDelay, OnlyAWholeNumberFromOneToTenSecondsCounts) {
  struct Case {
    const char* value;
    std::optional<int> ms;
  } cases[] = {
      {"1", 1},
      {"25", 25},
      {"10000", 10000},
      {nullptr, std::nullopt},
      {"", std::nullopt},
      {"0", std::nullopt},
      {"-5", std::nullopt},
      {"10001", std::nullopt},
      {"99999999999", std::nullopt},
      {"12x", std::nullopt},
      {" 7", 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escapeDelayFrom(c.value), c.ms) << (c.value ? c.value : "(unset)");
  }
}

}  // namespace
}  // namespace qz
