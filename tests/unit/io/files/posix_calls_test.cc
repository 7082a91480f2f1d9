// The layer below the disk seam makes a read or a write that a signal
// interrupted before it moved a byte again: above it no answer is -EINTR.
#include "io/files/posix_calls.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

namespace qz {
namespace {

std::atomic<int> alarms{0};
void onAlarm(int) { alarms.fetch_add(1); }

// SIGALRM every millisecond, with a handler that does not restart the calls
// it interrupts, while a helper thread (which never takes the signal) does
// its part after 50 ms: the call under test blocks meanwhile, and signals
// come into it many times over.
class Interrupting {
 public:
  Interrupting() {
    struct sigaction sa {};
    sa.sa_handler = onAlarm;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a blocked read or write fails with EINTR
    sigaction(SIGALRM, &sa, &old_);
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, &mask_);
  }
  // Starts the helper (with SIGALRM held back) and the signals at the caller.
  template <class Part>
  void start(Part part) {
    helper_ = std::thread([part] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      part();
    });
    pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
    struct itimerval every {
      {0, 1000}, { 0, 1000 }
    };
    setitimer(ITIMER_REAL, &every, nullptr);
  }
  ~Interrupting() {
    struct itimerval off {};
    setitimer(ITIMER_REAL, &off, nullptr);
    if (helper_.joinable()) helper_.join();
    sigaction(SIGALRM, &old_, nullptr);
  }

 private:
  struct sigaction old_ {};
  sigset_t mask_{};
  std::thread helper_;
};

TEST(PosixCalls, AnInterruptedReadIsMadeAgain) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  alarms = 0;
  ssize_t got = 0;
  char c = 0;
  {
    Interrupting signals;
    signals.start([w = p[1]] { EXPECT_EQ(::write(w, "x", 1), 1); });
    got = posix::readAgainOnInterrupt(p[0], &c, 1);
  }
  EXPECT_EQ(got, 1);
  EXPECT_EQ(c, 'x');
  EXPECT_GT(alarms.load(), 0);
  ::close(p[0]);
  ::close(p[1]);
}

TEST(PosixCalls, AnInterruptedWriteIsMadeAgain) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  // The pipe filled to the last byte, so the next write waits for room.
  int flags = fcntl(p[1], F_GETFL);
  fcntl(p[1], F_SETFL, flags | O_NONBLOCK);
  std::vector<char> block(4096, 'f');
  size_t filled = 0;
  for (ssize_t n; (n = ::write(p[1], block.data(), block.size())) > 0;) filled += static_cast<size_t>(n);
  while (::write(p[1], "f", 1) == 1) ++filled;
  fcntl(p[1], F_SETFL, flags);
  alarms = 0;
  ssize_t put = 0;
  {
    Interrupting signals;
    signals.start([r = p[0], filled] {
      std::vector<char> out(filled);
      size_t drained = 0;
      while (drained < filled) {
        ssize_t n = ::read(r, out.data(), filled - drained);
        if (n <= 0) break;
        drained += static_cast<size_t>(n);
      }
    });
    put = posix::writeAgainOnInterrupt(p[1], "y", 1);
  }
  EXPECT_EQ(put, 1);
  char c = 0;
  fcntl(p[0], F_SETFL, fcntl(p[0], F_GETFL) | O_NONBLOCK);  // a write that failed leaves nothing to wait for
  EXPECT_EQ(::read(p[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  EXPECT_GT(alarms.load(), 0);
  ::close(p[0]);
  ::close(p[1]);
}

}  // namespace
}  // namespace qz
