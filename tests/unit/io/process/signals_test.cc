#include "io/process/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/process/crash_exit.h"
#include "io/process/standard_streams.h"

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

bool ignored(int signo) {
  struct sigaction now {};
  sigaction(signo, nullptr, &now);
  return now.sa_handler == SIG_IGN;
}

bool blocked(int signo) {
  sigset_t mask;
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, signo) == 1;
}

// The kernel's own mask, which shows the C library's signals 32 and 33 too:
// asked of the kernel, with the size of its set (8 bytes; 16 on MIPS).
bool blockedByKernel(int signo) {
  sigset_t mask;
  sigemptyset(&mask);
  if (::syscall(SYS_rt_sigprocmask, SIG_SETMASK, nullptr, &mask, (NSIG - 1 + 7) / 8) != 0) return false;
  return sigismember(&mask, signo) == 1;
}

// A signal ignored at start (nohup) stays ignored and is not held back; what
// the parent blocked stays blocked; the way out to another program gives back
// the mask and the dispositions found at start.
TEST(SignalsDeathTest, WhatWasIgnoredOrBlockedAtStartIsKept) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::signal(SIGHUP, SIG_IGN);
        sigset_t parents;
        sigemptyset(&parents);
        sigaddset(&parents, SIGUSR1);
        sigprocmask(SIG_SETMASK, &parents, nullptr);
        signals::install();
        signals::install();  // again, as after a stop and a continue
        const char* wrong = nullptr;
        if (!ignored(SIGHUP) || blocked(SIGHUP)) wrong = "SIGHUP not left ignored";
        if (!blockedByKernel(32) || !blockedByKernel(33)) wrong = "the library's real-time signals not held back";
        if (blocked(SIGTTOU) || blocked(SIGTTIN)) wrong = "a background signal held back";
        if (!blocked(SIGUSR1)) wrong = "the parent's block undone";
        if (!ignored(SIGPIPE)) wrong = "SIGPIPE not ignored";
        ::raise(SIGHUP);
        signals::waitFor(nullptr, 0, 0);
        if (signals::termination() != 0) wrong = "an ignored SIGHUP counted";
        signals::resetForExec();
        if (!ignored(SIGHUP) || ignored(SIGPIPE) || blocked(SIGTERM) || !blocked(SIGUSR1) || blockedByKernel(32))
          wrong = "not given back for the exec";
        if (wrong != nullptr) {
          std::fputs(wrong, stderr);
          std::_Exit(1);
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A terminating signal that came before the way out to another program is
// taken there, as its default action, not passed over.
TEST(SignalsDeathTest, ATerminationNotYetActedOnIsTakenAtTheExec) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        signals::install();
        ::raise(SIGUSR2);
        signals::resetForExec();
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGUSR2), "");
}

// A handler only sets its flag: the process goes on until its next wait, and a
// wait for input that comes after the signal ends at once, nothing read.
TEST(SignalsDeathTest, AReadAfterASignalEndsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int p[2];
        if (::pipe(p) != 0) std::_Exit(2);
        ::dup2(p[0], STDIN_FILENO);
        if (::write(p[1], "keys", 4) != 4) std::_Exit(3);
        signals::install();
        ::raise(SIGTERM);
        char buf[8];
        // Input is ready, and still the signal comes first.
        if (signals::readInput(buf, sizeof buf) != -1 || errno != EINTR) std::_Exit(4);
        std::_Exit(signals::termination());
      },
      ::testing::ExitedWithCode(SIGTERM), "");
  // The signal is reported once: a wait after it (for the last bytes to go
  // out, say) waits its time instead of ending at once.
  EXPECT_EXIT(
      {
        int p[2];
        if (::pipe(p) != 0) std::_Exit(2);
        ::dup2(p[0], STDIN_FILENO);
        signals::install();
        ::raise(SIGTERM);
        char buf[8];
        if (signals::readInput(buf, sizeof buf) != -1) std::_Exit(3);
        struct pollfd quiet {};
        quiet.fd = p[0];
        quiet.events = POLLIN;
        std::_Exit(signals::waitFor(&quiet, 1, 50) == 0 ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
  // A signal while the read waits ends it too. Should it not, the input comes
  // two seconds later and the read returns it: the test fails, it never hangs.
  EXPECT_EXIT(
      {
        int p[2];
        if (::pipe(p) != 0) std::_Exit(2);
        ::dup2(p[0], STDIN_FILENO);
        if (::fork() == 0) {
          for (int fd = 0; fd < 1024; ++fd) {
            if (fd != p[1]) ::close(fd);  // the test's own pipes end with the test
          }
          ::sleep(2);
          [[maybe_unused]] auto n = ::write(p[1], "late", 4);
          std::_Exit(0);
        }
        signals::install();
        ::ualarm(50000, 0);
        char buf[8];
        if (signals::readInput(buf, sizeof buf) != -1 || errno != EINTR) std::_Exit(4);
        std::_Exit(signals::termination());
      },
      ::testing::ExitedWithCode(SIGALRM), "");
}

// A signal that comes while the program is busy, between waits, ends the next
// wait and that one only: each wait after it (for a frame to go out, for the
// last bytes) takes its own time instead of ending at once.
TEST(SignalsDeathTest, ASignalWhileBusyEndsTheNextWaitAndNoOther) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int sig : {SIGWINCH, SIGTERM, SIGINT}) {
    EXPECT_EXIT(
        {
          int p[2];
          if (::pipe(p) != 0) std::_Exit(2);
          ::dup2(p[0], STDIN_FILENO);
          signals::install();
          ::raise(sig);
          struct pollfd quiet {};
          quiet.fd = p[0];
          quiet.events = POLLIN;
          if (signals::waitFor(&quiet, 1, 20) != -1 || errno != EINTR) std::_Exit(3);
          for (int i = 0; i < 3; ++i) {
            if (signals::waitFor(&quiet, 1, 20) != 0) std::_Exit(4 + i);
          }
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "")
        << strsignal(sig);
  }
}

// The crash bytes on the way out of a fault: a terminal that reads nothing
// gets half a second, and the process still ends. Without the limit the write
// would wait for ever; the alarm then ends the test as failed.
TEST(SignalsDeathTest, TheCrashBytesWaitForAFrozenTerminalHalfASecondAtMost) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int p[2];
        if (::pipe2(p, O_NONBLOCK) != 0) std::_Exit(2);
        char block[4096] = {};
        while (::write(p[1], block, sizeof block) > 0) {
        }
        ::alarm(5);
        crash::setOutput(p[1]);
        crash::setExitBytes("\x1b[?25h\r\n");
        crash::writeExitBytes();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A full pipe that blocks, as a frozen terminal's standard output or error
// does when no descriptor is left for a non-blocking one: the write that waits
// for it must still end.
int blockingFullPipe() {
  int p[2];
  if (::pipe2(p, O_NONBLOCK) != 0) std::_Exit(2);
  char block[4096] = {};
  while (::write(p[1], block, sizeof block) > 0) {
  }
  ::fcntl(p[1], F_SETFL, ::fcntl(p[1], F_GETFL) & ~O_NONBLOCK);
  return p[1];
}

// Without a non-blocking descriptor the crash bytes go to standard output
// itself, which blocks: half a second, then the process goes on to its end.
// The alarm ends a write that waits for ever, and the test as failed.
TEST(SignalsDeathTest, TheCrashBytesToABlockingOutputEndWithinHalfASecond) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::dup2(blockingFullPipe(), STDOUT_FILENO);
        ::alarm(5);
        crash::setOutput(-1);
        crash::setExitBytes("\x1b[?25h\r\n");
        crash::writeExitBytes();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The line on standard error after a terminating signal shares its half
// second, also when standard error blocks.
TEST(SignalsDeathTest, TheLineOnABlockingStandardErrorEndsWithinTheLastHalfSecond) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::dup2(blockingFullPipe(), STDERR_FILENO);
        ::alarm(5);
        signals::terminateAs(SIGTERM);
        writeErrorLine("quillzap: a line nobody reads");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// ESCDELAY takes up to ten seconds: a wait of a second or more is whole
// seconds and the rest, never a count of nanoseconds the kernel refuses.
TEST(SignalsTest, AWaitOfASecondOrMoreIsAWaitNotAnError) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  ASSERT_EQ(::write(p[1], "k", 1), 1);
  struct pollfd ready {};
  ready.fd = p[0];
  ready.events = POLLIN;
  // Input is there, so none of these waits: each only has to be accepted.
  for (int ms : {999, 1000, 1001, 1999, 2000, 2001, 3002, 9999, 10000}) {
    errno = 0;
    EXPECT_EQ(signals::waitFor(&ready, 1, ms), 1) << ms << " ms: " << std::strerror(errno);
  }
  // Nothing to read: the wait takes its whole time, seconds and rest together,
  // and ends as a wait that found nothing. A busy machine only makes it longer.
  int q[2];
  ASSERT_EQ(::pipe(q), 0);
  struct pollfd quiet {};
  quiet.fd = q[0];
  quiet.events = POLLIN;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(signals::waitFor(&quiet, 1, 1500), 0) << std::strerror(errno);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(1500));
  EXPECT_LT(waited, std::chrono::seconds(10));
  for (int fd : {p[0], p[1], q[0], q[1]}) ::close(fd);
}

}  // namespace
}  // namespace qz
