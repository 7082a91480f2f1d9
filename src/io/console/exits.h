// The roads out of the program other than a failure: each unwinds to the
// program's entry, which closes the files and hands the terminal back.
#pragma once

namespace qz {

/// Ctrl-C or Ctrl-Break at a prompt.
struct BreakRequested {};
/// Redirected input has run out.
struct InputEnded {};
/// SIGTERM or SIGHUP arrived; the program ends by that signal.
struct Terminated {
  int signo;
};

}  // namespace qz
