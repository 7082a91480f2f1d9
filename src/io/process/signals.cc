#include "io/process/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <initializer_list>

#include "io/exit_status.h"
#include "io/process/descriptors.h"
#include "io/process/wait_call.h"

namespace qz::signals {
namespace {

volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t stopRequested = 0;
volatile sig_atomic_t terminating = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t woke = 0;     // a signal came since the last waitFor
volatile sig_atomic_t swapped = 0;  // inputTwin reads /dev/null now
void (*fatalRestore)() = nullptr;

// The wait reads standard input through a second descriptor of its own, so a
// handler can end it at once by putting /dev/null in its place: a read that is
// about to start, or one already waiting, then ends at once. Standard input
// itself, which the shell shares, is never touched. -1 when the descriptors
// could not be had (a tight limit): the wait then polls first.
int inputTwin = -1;
int nullInput = -1;

// Every signal that can be caught and whose default ends the process, besides
// the real-time ones, whose range the C library sets at run time.
constexpr int kTerminating[] = {SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR,  SIGSTKFLT};
// Acted on at a wait, with every terminating signal.
constexpr int kHeldToo[] = {SIGINT, SIGWINCH, SIGTSTP};
// A background read or write raises these at once, inside the call; a call
// they interrupt ends with EINTR instead of being started again (which would
// raise them again).
constexpr int kBackground[] = {SIGTTIN, SIGTTOU};
constexpr int kFatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
constexpr int kIgnored[] = {SIGXFSZ, SIGPIPE};
// The two real-time signals the C library keeps (its sigaction refuses them):
// held back for the whole run by the kernel's own call, as the library's
// sigprocmask leaves them out. Safe here, as the program starts no threads.
// The kernel's set is 64 bits (127 on MIPS), kept as words of the machine's
// long, signal n at bit (n - 1) of the whole: so it holds on 32-bit and
// big-endian machines alike, and the C library's sigset_t starts the same way.
constexpr size_t kKernelMaskBytes = (NSIG - 1 + CHAR_BIT - 1) / CHAR_BIT;
constexpr size_t kBitsPerWord = CHAR_BIT * sizeof(unsigned long);
struct KernelMask {
  unsigned long words[kKernelMaskBytes / sizeof(unsigned long)];
};
static_assert(sizeof(KernelMask) == kKernelMaskBytes && kKernelMaskBytes <= sizeof(sigset_t));

constexpr KernelMask kernelMaskOf(std::initializer_list<int> signals) {
  KernelMask mask{};
  for (int s : signals) {
    auto bit = static_cast<size_t>(s - 1);
    mask.words[bit / kBitsPerWord] |= 1UL << (bit % kBitsPerWord);
  }
  return mask;
}
constexpr KernelMask kLibraryOwned = kernelMaskOf({32, 33});

constexpr int kMaxSignal = NSIG;
struct sigaction original[kMaxSignal];
bool saved[kMaxSignal] = {};
sigset_t originalMask;
sigset_t handledMask;  // every signal with a handler of ours, blocked inside waitFor
bool installed = false;

bool isTerminating(int signo) {
  if (signo >= SIGRTMIN && signo <= SIGRTMAX) return true;
  for (int s : kTerminating) {
    if (s == signo) return true;
  }
  return false;
}

// Calls f with every signal acted on at a wait.
template <class F>
void forEachHeld(F f) {
  for (int s : kHeldToo) f(s);
  for (int s : kTerminating) f(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) f(s);
}

// Ends the wait under way, or the next one.
void wake() {
  woke = 1;
  if (inputTwin < 0) return;
  int err = errno;
  swapped = 1;
  ::dup2(nullInput, inputTwin);
  errno = err;
}

void onSignal(int signo) {
  if (signo == SIGINT) interrupted = 1;
  if (signo == SIGWINCH) resized = 1;
  if (signo == SIGTSTP || signo == SIGTTIN || signo == SIGTTOU) stopRequested = signo;
  if (isTerminating(signo) && terminating == 0) terminating = signo;
  wake();
}

void onContinue(int) { continued = 1; }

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

void onFatalSignal(int signo, siginfo_t* info, void*) {
  // Sent by another process (kill, sigqueue, tgkill): nothing is broken here,
  // so the run ends as on SIGTERM, with the files written out. The program's
  // own fault comes from the kernel (a positive code) or from its own abort
  // or raise (SI_TKILL, which the kernel lets no other process send with the
  // receiver's pid); any sender may write its pid into a sigqueue's record.
  bool own = info == nullptr || info->si_code > 0 || (info->si_code == SI_TKILL && info->si_pid == ::getpid());
  if (!own) {
    if (terminating == 0) terminating = signo;
    wake();
    return;
  }
  setHandler(signo, SIG_DFL);
  if (fatalRestore != nullptr) fatalRestore();
  ::raise(signo);
}

// Sets signo's handler in one call and, the first time, keeps what was there.
// False when that was "ignore": it is put back and stays. The caller holds
// signo back meanwhile, so no signal meets the handler it should not have.
bool installHandler(int signo, void (*handler)(int), int flags) {
  if (saved[signo] && original[signo].sa_handler == SIG_IGN) return false;
  struct sigaction sa = actionOf(handler, flags);
  sigaction(signo, &sa, saved[signo] ? nullptr : &original[signo]);
  saved[signo] = true;
  if (original[signo].sa_handler != SIG_IGN || handler == SIG_IGN) return true;
  sigaction(signo, &original[signo], nullptr);
  return false;
}

long kernelMask(int how, const void* set, void* old) {
  return ::syscall(SYS_rt_sigprocmask, how, set, old, kKernelMaskBytes);
}

// The twin of standard input and /dev/null, once, with descriptors to spare:
// the hand-over must still find two free ones under a tight limit.
void watchInput() {
  if (inputTwin >= 0) {
    swapped = 0;
    ::dup2(STDIN_FILENO, inputTwin);  // standard input may have been replaced meanwhile
    return;
  }
  if (!descriptorsToSpare()) return;
  int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null < 0) return;
  int twin = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (twin < 0) {
    ::close(null);
    return;
  }
  nullInput = null;
  inputTwin = twin;
}

}  // namespace

void install() {
  // Everything taken over is held back while its disposition changes.
  sigset_t all, before;
  sigemptyset(&all);
  forEachHeld([&all](int s) { sigaddset(&all, s); });
  for (int s : kBackground) sigaddset(&all, s);
  sigaddset(&all, SIGCONT);
  sigprocmask(SIG_BLOCK, &all, &before);
  // The library's sigprocmask reports the kernel's mask whole, 32 and 33 too.
  if (!installed) originalMask = before;
  installed = true;
  watchInput();
  sigemptyset(&handledMask);
  // Restarted after the handler: a read of standard input through its twin
  // then reads /dev/null, and every other call goes on as if nothing came.
  forEachHeld([](int s) {
    if (installHandler(s, onSignal, SA_RESTART)) sigaddset(&handledMask, s);
  });
  for (int s : kBackground) {
    if (installHandler(s, onSignal, 0)) sigaddset(&handledMask, s);
  }
  if (installHandler(SIGCONT, onContinue, SA_RESTART)) sigaddset(&handledMask, SIGCONT);
  for (int s : kIgnored) installHandler(s, SIG_IGN, 0);
  // What was blocked before stays blocked, and out of the waits' reach.
  for (int s = 1; s < kMaxSignal; ++s) {
    if (sigismember(&before, s) == 1) sigdelset(&handledMask, s);
  }
  sigprocmask(SIG_UNBLOCK, &all, nullptr);
  sigprocmask(SIG_BLOCK, &before, nullptr);
  // Last: the library's calls above would let them in again.
  kernelMask(SIG_BLOCK, &kLibraryOwned, nullptr);
}

ssize_t readInput(char* buf, size_t size) {
  // This wait reports every signal that came so far: its caller looks at all
  // the flags next, and a later waitFor must not end at once for them.
  woke = 0;
  if (inputTwin < 0) {
    struct pollfd fd = {STDIN_FILENO, POLLIN, 0};
    if (anyPending()) {
      errno = EINTR;
      return -1;
    }
    if (waitFor(&fd, 1, -1) < 0) return -1;
    return ::read(STDIN_FILENO, buf, size);
  }
  // Put back first, then look at the flags: a handler that runs between the two
  // leaves its flag, and one after them leaves /dev/null for the read.
  if (swapped != 0) {
    swapped = 0;
    ::dup2(STDIN_FILENO, inputTwin);
  }
  if (anyPending()) {
    errno = EINTR;
    return -1;
  }
  ssize_t n = ::read(inputTwin, buf, size);
  int err = errno;
  woke = 0;
  if (n == 0 && swapped != 0) {
    errno = EINTR;  // /dev/null's end, not the input's
    return -1;
  }
  errno = err;
  return n;
}

int waitFor(struct pollfd* fds, nfds_t count, int timeoutMs) {
  struct timespec ts {
    timeoutMs / 1000, (timeoutMs % 1000) * 1000000L
  };
  // Checked and cleared with the handlers held off, and let in only inside the
  // wait: a signal between the look and the wait cannot be missed.
  sigset_t running;
  sigprocmask(SIG_BLOCK, &handledMask, &running);
  int ready = -1;
  if (woke != 0) {
    errno = EINTR;
  } else {
    ready = waitCall(fds, count, timeoutMs < 0 ? nullptr : &ts, &running);
  }
  int err = errno;
  if (ready < 0 && err == EINTR) woke = 0;  // reported by this wait
  sigprocmask(SIG_UNBLOCK, &handledMask, nullptr);
  errno = err;
  return ready;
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

bool takeContinued() {
  bool was = continued != 0;
  continued = 0;
  return was;
}

bool anyPending() { return interrupted != 0 || resized != 0 || stopRequested != 0 || terminating != 0; }

int termination() { return terminating; }

void terminateAs(int signo) {
  if (terminating == 0) terminating = signo;
}

int lastBytesLeftMs(std::chrono::steady_clock::time_point& deadline) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point now = Clock::now();
  if (deadline == Clock::time_point{}) deadline = now + kLastBytesTime;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

int lastBytesMs() {
  if (terminating == 0) return -1;
  static std::chrono::steady_clock::time_point deadline{};
  return lastBytesLeftMs(deadline);
}

void onFatal(void (*restore)()) {
  fatalRestore = restore;
  struct sigaction sa {};
  sa.sa_sigaction = onFatalSignal;
  sigemptyset(&sa.sa_mask);
  // A fault inside the handler, after it set the default back, ends the process.
  sa.sa_flags = SA_SIGINFO | SA_NODEFER | SA_RESTART;
  for (int s : kFatal) sigaction(s, &sa, nullptr);
}

void resetForExec() {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, nullptr);
  for (int s = 1; s < kMaxSignal; ++s) {
    if (saved[s]) sigaction(s, &original[s], nullptr);
  }
  for (int s : kFatal) setHandler(s, SIG_DFL);
  // Held back for the whole run, they are not the next program's either.
  // The call's own time, two longs, whatever size the C library's time_t has.
  const struct { long seconds, nanoseconds; } now{};
  while (::syscall(SYS_rt_sigtimedwait, &kLibraryOwned, nullptr, &now, kKernelMaskBytes) > 0) {
  }
  // Delivered, by its default action, as the mask opens: a stop that came
  // after the terminal was given back stops the process before the exec, so
  // the next program starts only once continued.
  if (terminating != 0) ::raise(terminating);
  if (stopRequested != 0) ::raise(stopRequested);
  stopRequested = 0;
  kernelMask(SIG_SETMASK, &originalMask, nullptr);
}

namespace {

// The default action of signo, now: blocked or not, it is let through.
// Returns only if that action lets the process go on (a stop, once continued).
void actByDefault(int signo) {
  setHandler(signo, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signo);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &only, &before);
  ::raise(signo);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  if (sigismember(&before, signo)) sigprocmask(SIG_BLOCK, &only, nullptr);
}

}  // namespace

void stopBy(int signo) {
  actByDefault(signo);  // running again: SIGCONT came
  setHandler(signo, onSignal, signo == SIGTTIN || signo == SIGTTOU ? 0 : SA_RESTART);
}

void dieBy(int signo) {
  actByDefault(signo);
  std::_Exit(exitStatusOfSignal(signo));
}

}  // namespace qz::signals
