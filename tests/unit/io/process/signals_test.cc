#include "io/process/signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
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
        if (!blocked(SIGTERM) || !blocked(SIGINT) || !blocked(SIGRTMIN)) wrong = "a signal not held back";
        if (blocked(SIGTTOU) || blocked(SIGTTIN)) wrong = "a background signal held back";
        if (!blocked(SIGUSR1)) wrong = "the parent's block undone";
        if (!ignored(SIGPIPE)) wrong = "SIGPIPE not ignored";
        ::raise(SIGHUP);
        signals::waitFor(nullptr, 0, 0);
        if (signals::termination() != 0) wrong = "an ignored SIGHUP counted";
        signals::resetForExec();
        if (!ignored(SIGHUP) || ignored(SIGPIPE) || blocked(SIGTERM) || !blocked(SIGUSR1))
          wrong = "not given back for the exec";
        if (wrong != nullptr) {
          std::fputs(wrong, stderr);
          std::_Exit(1);
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qz
