#include "io/process/bounded_write.h"

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

namespace qz {
namespace {

volatile sig_atomic_t sentAlarm = 0;  // a SIGALRM from a process, not from the timer

void onTick(int, siginfo_t* info, void*) {
  if (info != nullptr && info->si_code <= 0) sentAlarm = 1;
}

}  // namespace

size_t writeWhile(int fd, const char* data, size_t size, bool (*goOn)(void*), void* arg) {
  int err = errno;
  sentAlarm = 0;
  // No SA_RESTART: each tick ends a write that waits with EINTR, or with what
  // it wrote so far.
  struct sigaction tick {
  }, before{};
  tick.sa_sigaction = onTick;
  tick.sa_flags = SA_SIGINFO;
  sigemptyset(&tick.sa_mask);
  sigaction(SIGALRM, &tick, &before);
  sigset_t alarm, mask;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  sigprocmask(SIG_UNBLOCK, &alarm, &mask);
  constexpr suseconds_t kTickUs = 10000;
  struct itimerval every {
  }, was{};
  every.it_interval.tv_usec = every.it_value.tv_usec = kTickUs;
  setitimer(ITIMER_REAL, &every, &was);
  size_t done = 0;
  while (done < size && goOn(arg)) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  // Ticks are let in until the timer stops, so none is left pending.
  setitimer(ITIMER_REAL, &was, nullptr);
  sigaction(SIGALRM, &before, nullptr);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  if (sentAlarm != 0) ::raise(SIGALRM);
  errno = err;
  return done;
}

}  // namespace qz
