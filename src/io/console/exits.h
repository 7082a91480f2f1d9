// The roads out of the program other than a failure: each unwinds to the
// program's entry, which closes the files and hands the terminal back. None of
// them derives from std::exception: the program's catch of std::exception is
// for internal failures (memory exhausted) and ends with the fatal report,
// which a break, the end of input or a signal must never reach.
#pragma once

#include <string>

namespace qz {

/// Ctrl-C or Ctrl-Break at a prompt.
struct BreakRequested {};
/// Redirected input has run out, or could not be read (err, an errno).
struct InputEnded {
  int err = 0;
  /// The line for standard error that the run had to say when it ended at the
  /// key prompt after a fatal report; empty otherwise.
  std::string afterword = {};
};
/// A signal that ends the run arrived (SIGTERM, SIGHUP...); the program ends by it.
struct Terminated {
  int signo;
  /// As for InputEnded.
  std::string afterword = {};
};

}  // namespace qz
