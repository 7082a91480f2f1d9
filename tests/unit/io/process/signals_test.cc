#include "io/process/signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>

namespace qz {
namespace {

// Each runs in a child process of its own: the handlers and the mask are the
// whole process's.
void expectFirstCounts(int first, int second) {
  EXPECT_EXIT(
      {
        signals::install();
        ::raise(first);  // held back until the next wait
        signals::waitFor(nullptr, 0, 0);
        ::raise(second);
        signals::waitFor(nullptr, 0, 0);
        std::_Exit(signals::termination());
      },
      ::testing::ExitedWithCode(first), "")
      << first << " then " << second;
}

// The run ends by the signal that came first; a later one does not take its place.
TEST(SignalsDeathTest, TheFirstTerminatingSignalIsTheOneThatCounts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  expectFirstCounts(SIGUSR2, SIGTERM);
  expectFirstCounts(SIGPWR, SIGHUP);
  expectFirstCounts(SIGRTMIN + 1, SIGTERM);
  expectFirstCounts(SIGTERM, SIGRTMAX);
}

}  // namespace
}  // namespace qz
