#include "io/process/signals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

namespace qz::signals {
namespace {

volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t stopRequested = 0;
volatile sig_atomic_t terminating = 0;
void (*fatalRestore)() = nullptr;

// Every signal that can be caught and whose default ends the process, besides
// the real-time ones, whose range the C library sets at run time.
constexpr int kTerminating[] = {SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR,  SIGSTKFLT};
// Held back outside waits, with every terminating signal.
constexpr int kHeldToo[] = {SIGINT, SIGWINCH, SIGTSTP};
// A background read or write raises these at once, inside the call; they are
// never held back, so the call ends with EINTR instead of failing.
constexpr int kBackground[] = {SIGTTIN, SIGTTOU};
constexpr int kFatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
constexpr int kIgnored[] = {SIGXFSZ, SIGPIPE};

constexpr int kMaxSignal = NSIG;
struct sigaction original[kMaxSignal];
bool saved[kMaxSignal] = {};
sigset_t originalMask;
sigset_t heldMask;
sigset_t waitMask;  // the mask while waiting: the held signals let in
bool installed = false;

bool isTerminating(int signo) {
  if (signo >= SIGRTMIN && signo <= SIGRTMAX) return true;
  for (int s : kTerminating) {
    if (s == signo) return true;
  }
  return false;
}

// Calls f with every signal held back outside waits.
template <class F>
void forEachHeld(F f) {
  for (int s : kHeldToo) f(s);
  for (int s : kTerminating) f(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) f(s);
}

void onSignal(int signo) {
  if (signo == SIGINT) interrupted = 1;
  if (signo == SIGWINCH) resized = 1;
  if (signo == SIGTSTP || signo == SIGTTIN || signo == SIGTTOU) stopRequested = signo;
  if (isTerminating(signo) && terminating == 0) terminating = signo;
}

void onFatalSignal(int signo) {
  if (fatalRestore != nullptr) fatalRestore();
  ::signal(signo, SIG_DFL);
  ::raise(signo);
}

struct sigaction actionOf(void (*handler)(int), int flags = 0) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  return sa;
}

void setHandler(int signo, void (*handler)(int), int flags = 0) {
  struct sigaction sa = actionOf(handler, flags);
  sigaction(signo, &sa, nullptr);
}

// Sets signo's handler in one call and, the first time, keeps what was there.
// False when that was "ignore": it is put back and stays. The caller holds
// signo back meanwhile, so no signal meets the handler it should not have.
bool takeOver(int signo, void (*handler)(int)) {
  if (saved[signo] && original[signo].sa_handler == SIG_IGN) return false;
  struct sigaction sa = actionOf(handler);
  sigaction(signo, &sa, saved[signo] ? nullptr : &original[signo]);
  saved[signo] = true;
  if (original[signo].sa_handler != SIG_IGN || handler == SIG_IGN) return true;
  sigaction(signo, &original[signo], nullptr);
  return false;
}

}  // namespace

void install() {
  // Everything taken over is held back while its disposition changes.
  sigset_t all, before;
  sigemptyset(&all);
  forEachHeld([&all](int s) { sigaddset(&all, s); });
  for (int s : kBackground) sigaddset(&all, s);
  sigprocmask(SIG_BLOCK, &all, &before);
  if (!installed) originalMask = before;
  installed = true;
  sigemptyset(&heldMask);
  forEachHeld([](int s) {
    if (takeOver(s, onSignal)) sigaddset(&heldMask, s);
  });
  for (int s : kBackground) takeOver(s, onSignal);
  for (int s : kIgnored) takeOver(s, SIG_IGN);
  // What was blocked before stays blocked; the held signals are added.
  sigset_t held;
  sigorset(&held, &before, &heldMask);
  sigprocmask(SIG_SETMASK, &held, nullptr);
  waitMask = before;
  forEachHeld([](int s) { sigdelset(&waitMask, s); });
}

int waitFor(struct pollfd* fds, nfds_t count, int timeoutMs) {
  struct timespec ts {
    timeoutMs / 1000, (timeoutMs % 1000) * 1000000L
  };
  return ::ppoll(fds, count, timeoutMs < 0 ? nullptr : &ts, &waitMask);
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

int takeStop() {
  int s = stopRequested;
  stopRequested = 0;
  return s;
}

bool stopPending() { return stopRequested != 0; }

bool anyPending() { return interrupted != 0 || resized != 0 || stopRequested != 0 || terminating != 0; }

int termination() { return terminating; }

void terminateAs(int signo) {
  if (terminating == 0) terminating = signo;
}

void onFatal(void (*restore)()) {
  fatalRestore = restore;
  for (int s : kFatal) setHandler(s, onFatalSignal, SA_RESETHAND | SA_NODEFER);
}

void resetForExec() {
  for (int s = 1; s < kMaxSignal; ++s) {
    if (saved[s]) sigaction(s, &original[s], nullptr);
  }
  for (int s : kFatal) setHandler(s, SIG_DFL);
  sigprocmask(SIG_SETMASK, &originalMask, nullptr);
}

namespace {

// The default action of signo, now: held back or not, it is let through.
// Returns only if that action lets the process go on (a stop, once continued).
void takeDefaultAction(int signo) {
  setHandler(signo, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signo);
  ::raise(signo);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  if (sigismember(&heldMask, signo)) sigprocmask(SIG_BLOCK, &only, nullptr);
}

}  // namespace

void stopBy(int signo) {
  takeDefaultAction(signo);  // running again: SIGCONT came
  setHandler(signo, onSignal);
}

void dieBy(int signo) {
  takeDefaultAction(signo);
  std::_Exit(128 + signo);
}

}  // namespace qz::signals
