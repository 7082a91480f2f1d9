/*
 * Turns signals into flags plus a byte in a non-blocking pipe, so a poll on the read end returns
 * even when the signal came just before the wait. The waiting code empties the pipe, then takes
 * the flags. Fatal signals instead run the registered restore function and end the process.
 */
#include "io/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace qz::signals {
namespace {

int pipeFds[2] = {-1, -1};
volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t terminating = 0;
void (*fatalRestore)() = nullptr;

constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH};
constexpr int kFatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
constexpr int kIgnored[] = {SIGXFSZ, SIGPIPE};

void wake() {
  // write may change errno under the interrupted code, so it is put back. A full pipe loses
  // nothing, being readable already.
  int saved = errno;
  if (pipeFds[1] >= 0) {
    char b = 1;
    [[maybe_unused]] ssize_t n = ::write(pipeFds[1], &b, 1);
  }
  errno = saved;
}

void onSignal(int signo) {
  if (signo == SIGINT) interrupted = 1;
  if (signo == SIGWINCH) resized = 1;
  if (signo == SIGTERM || signo == SIGHUP) terminating = signo;
  wake();
}

void onFatalSignal(int signo) {
  if (fatalRestore != nullptr) fatalRestore();
  ::signal(signo, SIG_DFL);
  ::raise(signo);
}

void setHandler(int signo, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(signo, &sa, nullptr);
}

}  // namespace

void install() {
  if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) pipeFds[0] = pipeFds[1] = -1;
  for (int s : kCaught) setHandler(s, onSignal);
  for (int s : kIgnored) setHandler(s, SIG_IGN);
}

int wakeFd() { return pipeFds[0]; }

void drainWake() {
  char buf[64];
  while (pipeFds[0] >= 0 && ::read(pipeFds[0], buf, sizeof buf) > 0) {
  }
}

bool takeInterrupt() {
  bool was = interrupted != 0;
  interrupted = 0;
  return was;
}

bool takeResize() {
  bool was = resized != 0;
  resized = 0;
  return was;
}

int termination() { return terminating; }

void onFatal(void (*restore)()) {
  fatalRestore = restore;
  for (int s : kFatal) {
    struct sigaction sa {};
    sa.sa_handler = onFatalSignal;
    sigemptyset(&sa.sa_mask);
    // The handler is dropped on entry and the signal left unblocked, so the same fault inside
    // restore kills the process instead of looping.
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(s, &sa, nullptr);
  }
}

void resetForExec() {
  for (int s : kCaught) setHandler(s, SIG_DFL);
  // Ignored signals stay ignored across exec, as does the mask, so both are undone here.
  for (int s : kIgnored) setHandler(s, SIG_DFL);
  for (int s : kFatal) setHandler(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

void dieBy(int signo) {
  setHandler(signo, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signo);
  // While blocked, the raised signal would only stay pending.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signo);
  // Reached if the default action does not end the process; signo 15 would give 143.
  std::_Exit(128 + signo);
}

}  // namespace qz::signals
