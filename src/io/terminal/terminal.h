// The seam between the program and the user's terminal: what a terminal does.
// What it can show and the keys it sends are handed over once, as plain data
// (TerminalSetup), when it is opened.
#pragma once

#include <string>
#include <string_view>

namespace qz {

/// What a wait for input brought.
struct ReadResult {
  std::string bytes;
  bool ended = false;          ///< the input has no more bytes, ever
  bool interrupted = false;    ///< Ctrl-Break (SIGINT)
  int terminatedBy = 0;        ///< a signal that ends the run, or 0
  bool resized = false;        ///< the window changed size
  bool stopRequested = false;  ///< give the screen back; the next read stops until continued
  bool resumed = false;        ///< running again after a stop, modes taken again
  int waitedMs = 0;            ///< how long the read waited, so no caller needs a clock
  int readError = 0;           ///< when ended by a failed read, its errno
};

struct TerminalSize {
  int rows = 25;
  int cols = 80;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  /// Waits up to timeoutMs (-1: without limit) for input; a signal ends the wait too.
  virtual ReadResult read(int timeoutMs) = 0;
  /// Bytes for standard output: the terminal screen, or a redirected output.
  virtual void write(std::string_view bytes) = 0;
  /// The bytes that give the terminal back: a signal that comes meanwhile does
  /// not cut them short (the terminal still gets its half second for them).
  virtual void writeLast(std::string_view bytes) { write(bytes); }
  /// A stop that came after the terminal was given back for good is taken
  /// now: the process stops, and goes on its way out once continued, the
  /// terminal left as it was given back.
  virtual void stopIfAsked() {}
  virtual TerminalSize size() = 0;
  /// Terminal modes as they were at start.
  virtual void restore() = 0;
  /// The error of the first write a redirected output refused (a full disk, a
  /// closed reader), or 0 when every byte went out.
  virtual int outputRefused() const { return 0; }
};

}  // namespace qz
