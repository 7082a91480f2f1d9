// The unit tests' own start: whatever a faulty build makes a test write is
// bounded, so a loop that never ends cannot fill the machine's disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

namespace {

constexpr rlim_t kMaxFileBytes = 64 << 20;  // far above any file a test means to write
// The most a test may raise it to: the tests of offsets past 2 GiB, with
// sparse files, write a few bytes there.
constexpr rlim_t kMaxRaisedBytes = (rlim_t{1} << 31) + (1 << 20);

}  // namespace

int main(int argc, char** argv) {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return 99;
  if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > kMaxRaisedBytes) limit.rlim_max = kMaxRaisedBytes;
  limit.rlim_cur = limit.rlim_max < kMaxFileBytes ? limit.rlim_max : kMaxFileBytes;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 99;
  ::signal(SIGXFSZ, SIG_IGN);  // a write past it fails (EFBIG) instead of ending the run unseen
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
